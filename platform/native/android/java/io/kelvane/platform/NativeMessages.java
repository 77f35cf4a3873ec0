// The Java side's way back into the game: the services SDK (and anything else on the Java
// side) sends a message to a scene object by name, from any thread; the game queues it and
// delivers it on its main thread once a frame. The native method is bound by the game when its
// JNI back end starts, so a message sent before that fails with UnsatisfiedLinkError.
package io.kelvane.platform;

public final class NativeMessages {
    private NativeMessages() {}

    /** Queues {@code method(payload)} for the components of the scene object {@code objectName}. */
    public static native void send(String objectName, String method, String payload);
}

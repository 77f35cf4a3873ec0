// A Java class for the JNI back end's own cases: every kind of answer, every place a Java
// exception can come from, text that JNI's modified UTF-8 would get wrong, and messages sent
// from Java threads.
package io.kelvane.test;

import io.kelvane.platform.NativeMessages;

public final class Probe {
    private final String label;

    public Probe() { this("plain"); }

    public Probe(String label) {
        if (label.equals("throw"))
            throw new IllegalArgumentException("no probe called " + label);
        this.label = label;
    }

    public String label() { return label; }
    public String echo(String text) { return text; }
    public String join(String a, String b) { return a + "|" + b; }
    public boolean isEmpty(String text) { return text.isEmpty(); }
    public Probe child(String label) { return new Probe(this.label + "/" + label); }
    public String nothing() { return null; }
    public Probe nobody() { return null; }
    public int count() { return 1; }
    public void touch() {}

    /** The UTF-16 code points Java holds, as "U+0633 U+1F3C0". */
    public String codePoints(String text) {
        StringBuilder out = new StringBuilder();
        text.codePoints().forEach(c -> {
            if (out.length() > 0)
                out.append(' ');
            out.append(String.format("U+%04X", c));
        });
        return out.toString();
    }

    /** Half a surrogate pair, which UTF-8 cannot carry. */
    public String loneSurrogate() { return "a\uD800b"; }

    public void fail(String why) { throw new IllegalStateException(why); }
    public boolean failBool(String why) { throw new IllegalStateException(why); }
    public String failText(String why) { throw new IllegalStateException(why); }
    public Probe failObject(String why) { throw new IllegalStateException(why); }

    public String threadName() { return Thread.currentThread().getName(); }

    /** Java threads alive under this name. */
    public String threadsNamed(String name) {
        int count = 0;
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(name))
                ++count;
        }
        return Integer.toString(count);
    }

    /** Sends `count` messages "0".."count-1" to `object` from a new Java thread. */
    public void sendFromThread(String object, String method, String count) {
        final int n = Integer.parseInt(count);
        Thread sender = new Thread(() -> {
            for (int i = 0; i < n; ++i)
                NativeMessages.send(object, method, Integer.toString(i));
        }, "probe sender");
        sender.start();
    }

    /** Sends `payload` once from the calling thread. */
    public void send(String object, String method, String payload) {
        NativeMessages.send(object, method, payload);
    }

    /** Messages with missing parts: no name (dropped) and no payload (an empty one). */
    public void sendIncomplete(String object) {
        NativeMessages.send(null, "OnNoObject", "x");
        NativeMessages.send(object, null, "x");
        NativeMessages.send(object, "OnNoPayload", null);
    }
}

// The services SDK's activity hooks: static methods of its entry class that take the activity
// (and, for results and intents, what the activity got). Looked up by name, so an APK built
// without the SDK's AAR still starts: the game's bridge then falls back as it does without
// services. Not built on the project's own machines: see docs/android.md.
package io.kelvane.kel;

import android.app.Activity;
import android.content.Intent;
import android.util.Log;
import java.lang.reflect.Method;

final class ServicesHooks {
    private static final String TAG = "Kel";
    private static final String ENTRY = "io.kelvane.sablefin.Sablefin";

    private ServicesHooks() {}

    static void call(String hook, Activity activity) {
        invoke(hook, new Class<?>[] {Activity.class}, activity);
    }

    static void onActivityResult(Activity activity, int requestCode, int resultCode, Intent data) {
        invoke("onActivityResult",
            new Class<?>[] {Activity.class, int.class, int.class, Intent.class}, activity,
            requestCode, resultCode, data);
    }

    static void onNewIntent(Activity activity, Intent intent) {
        invoke("onNewIntent", new Class<?>[] {Activity.class, Intent.class}, activity, intent);
    }

    private static void invoke(String hook, Class<?>[] parameters, Object... args) {
        Method method;
        try {
            method = Class.forName(ENTRY).getMethod(hook, parameters);
        } catch (ClassNotFoundException e) {
            return;  // no SDK in this APK
        } catch (NoSuchMethodException e) {
            return;  // this SDK version has no such hook
        }
        try {
            method.invoke(null, args);
        } catch (Exception e) {
            Log.e(TAG, "The services SDK's " + hook + " failed: " + e);
        }
    }
}

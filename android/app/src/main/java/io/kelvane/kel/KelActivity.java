// The game's activity: SDL's activity runs the game's main() from the shared library "main" on
// its own thread; this class only says which libraries to load, where the game's files are,
// and hands the activity's lifecycle to the services SDK. Not built on the project's own
// machines: see docs/android.md.
package io.kelvane.kel;

import android.content.Intent;
import android.content.res.AssetManager;
import android.os.Bundle;
import android.util.Log;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import org.libsdl.app.SDLActivity;

public class KelActivity extends SDLActivity {
    private static final String TAG = "Kel";

    @Override
    protected String[] getLibraries() {
        // The C++ runtime first: older systems do not load a library's dependencies themselves.
        return new String[] {"c++_shared", "SDL2", "main"};
    }

    /** The game's own main(): app/ stays free of SDL's headers (and so of SDL_main). */
    @Override
    protected String getMainFunction() {
        return "main";
    }

    /** The command line main() gets: the folders below, as on the desktop. */
    @Override
    protected String[] getArguments() {
        return new String[] {
            "--data-dir", new File(getFilesDir(), "data").getAbsolutePath(),
            "--resources", resourcesFolder().getAbsolutePath(),
        };
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        copyResourcesOnce();
        super.onCreate(savedInstanceState);
        ServicesHooks.call("onCreate", this);
    }

    @Override
    protected void onResume() {
        super.onResume();
        ServicesHooks.call("onResume", this);
    }

    @Override
    protected void onPause() {
        ServicesHooks.call("onPause", this);
        super.onPause();
    }

    @Override
    protected void onDestroy() {
        ServicesHooks.call("onDestroy", this);
        super.onDestroy();
    }

    @Override
    protected void onActivityResult(int requestCode, int resultCode, Intent data) {
        super.onActivityResult(requestCode, resultCode, data);
        ServicesHooks.onActivityResult(this, requestCode, resultCode, data);
    }

    @Override
    protected void onNewIntent(Intent intent) {
        super.onNewIntent(intent);
        setIntent(intent);  // the notification that brought the game back
        ServicesHooks.onNewIntent(this, intent);
    }

    private File resourcesFolder() {
        return new File(getFilesDir(), "resources-" + versionCode());
    }

    private long versionCode() {
        try {
            return getPackageManager().getPackageInfo(getPackageName(), 0).getLongVersionCode();
        } catch (Exception e) {
            return 0;
        }
    }

    /**
     * The game reads its content as files; the APK holds it as assets. Copied once per version
     * (a folder of its own, renamed into place when complete, so a killed copy is redone).
     */
    private void copyResourcesOnce() {
        File target = resourcesFolder();
        if (target.isDirectory())
            return;
        File partial = new File(getFilesDir(), "resources.partial");
        deleteTree(partial);
        try {
            copyAssets(getAssets(), "resources", partial);
            if (!partial.renameTo(target))
                Log.e(TAG, "Cannot move the game's content into " + target);
        } catch (IOException e) {
            Log.e(TAG, "Cannot copy the game's content: " + e);
        }
    }

    private static void copyAssets(AssetManager assets, String path, File into) throws IOException {
        String[] children = assets.list(path);
        if (children == null || children.length == 0) {
            into.getParentFile().mkdirs();
            try (InputStream in = assets.open(path); OutputStream out = new FileOutputStream(into)) {
                byte[] buffer = new byte[64 * 1024];
                for (int n; (n = in.read(buffer)) > 0;)
                    out.write(buffer, 0, n);
            }
            return;
        }
        into.mkdirs();
        for (String child : children)
            copyAssets(assets, path + "/" + child, new File(into, child));
    }

    private static void deleteTree(File file) {
        File[] children = file.listFiles();
        if (children != null) {
            for (File child : children)
                deleteTree(child);
        }
        file.delete();
    }
}

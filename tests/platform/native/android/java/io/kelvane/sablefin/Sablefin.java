// A test double of the phone's services SDK entry class: it hands out the same eight service
// objects as the desktop stand-in and answers as the stand-in does with its default settings
// (online, every ad ready, shown and paid, no remote values, no purchases, the rating flow
// says yes), each answer sent to the scene object "Sablefin" from a thread of its own.
package io.kelvane.sablefin;

import io.kelvane.platform.NativeMessages;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

public final class Sablefin {
    static final String RECEIVER = "Sablefin";
    /** One answer thread for every instance, as the SDK has. */
    static final ExecutorService ANSWERS = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "sablefin answers");
        t.setDaemon(true);
        return t;
    });

    static void answer(String method, String payload) {
        ANSWERS.execute(() -> NativeMessages.send(RECEIVER, method, payload));
    }

    static void answerLater(long millis, String method, String payload) {
        ANSWERS.execute(() -> {
            try {
                TimeUnit.MILLISECONDS.sleep(millis);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            NativeMessages.send(RECEIVER, method, payload);
        });
    }

    private final AdService ad = new AdService();
    private final AnalyticsService analytics = new AnalyticsService();
    private final RemoteConfigService remoteConfig = new RemoteConfigService();
    private final PlayServices playServices = new PlayServices();
    private final RateAppService rateApp = new RateAppService();
    private final SharingService sharing = new SharingService();
    private final PrivacyService privacy = new PrivacyService();
    private final BillingService billing = new BillingService();

    public Sablefin() {}

    public AdService getAd() { return ad; }
    public AnalyticsService getAnalytics() { return analytics; }
    public RemoteConfigService getRemoteConfig() { return remoteConfig; }
    public PlayServices getPlayServices() { return playServices; }
    public RateAppService getRateApp() { return rateApp; }
    public SharingService getSharing() { return sharing; }
    public PrivacyService getPrivacy() { return privacy; }
    public BillingService getBilling() { return billing; }

    public static final class AdService {
        private boolean showing;

        public boolean isOnline() { return true; }

        public boolean isReady(String type) {
            return type.equals("interstitial") || type.equals("rewarded") || type.equals("banner");
        }

        public synchronized void show(String type, String placement) {
            if (type.equals("banner"))
                return;
            if (!type.equals("interstitial") && !type.equals("rewarded") || showing) {
                answer("OnAdClosed", closed(false, false));
                return;
            }
            showing = true;
            final boolean rewarded = type.equals("rewarded");
            answerLater(20, "OnAdClosed", closed(true, rewarded));
            ANSWERS.execute(this::closedOne);
        }

        private synchronized void closedOne() { showing = false; }

        public void hide(String type) {}
        public void showAdMobDebugger() {}
        public void showMaxDebugger() {}

        private static String closed(boolean displayed, boolean rewardEarned) {
            return "{\"displayed\":\"" + displayed + "\",\"reward_earned\":\"" + rewardEarned
                + "\"}";
        }
    }

    public static final class AnalyticsService {
        public void logEvent(String providers, String name, String json) {}
        public void setUserProperty(String key, String value) {}
        public void updateDefaultParams(String json) {}
    }

    public static final class RemoteConfigService {
        public void fetchRemoteConfig() { answer("OnRemoteConfigFetched", "{}"); }
        public String getRemoteConfigValue(String key, String fallback) { return fallback; }
    }

    public static final class BillingService {
        public void getPurchases() {
            answer("OnPurchasesResult", "{\"success\":\"true\",\"result\":[]}");
        }
        public void acknowledgePurchase(String token) {}
        public void consume(String token) {}
    }

    public static final class RateAppService {
        public void show() { answer("OnRateAppResult", "true"); }
    }

    public static final class SharingService {
        public void shareText(String text) {}
        public void shareFile(String path, String text) {}
        public void shareLog() {}
    }

    /** Sign-in, cloud saves and privacy: the game holds them and calls nothing on them. */
    public static final class PlayServices {}
    public static final class PrivacyService {}
}

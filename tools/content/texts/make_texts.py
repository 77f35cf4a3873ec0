#!/usr/bin/env python3
"""Writes the game's string file, resources/LocalKit/Texts_1.json: every text the screens and
popups show, keyed by its English text (index 0), with its Persian text (index 1, written right to
left; the game shapes and reorders it when it is drawn). Formats keep their {0}, {1} places.

Run from the repository root: tools/content/texts/make_texts.py
"""
import json
import os

OUT = os.path.join("resources", "LocalKit", "Texts_1.json")

PERSIAN = {
    # Main menu
    "START": "شروع",
    "CHALLENGE": "چالش",
    "LUCKY SPIN": "گردونه شانس",
    "LEVEL {0}": "مرحله {0}",
    "FOLLOW +300": "دنبال کن +300",
    "Quit the game?": "از بازی خارج می‌شوی؟",
    "DAILY REWARD": "جایزه روزانه",
    "not ready yet!": "هنوز آماده نیست!",
    # Lucky spin
    "SPIN": "بچرخان",
    "SPIN\nAGAIN": "دوباره\nبچرخان",
    "JACKPOT": "جایزه بزرگ",
    # Play screen and pause
    "TAP TO THROW": "برای پرتاب ضربه بزن",
    "PAUSED": "توقف",
    "RESUME": "ادامه",
    "HOME": "خانه",
    "You": "تو",
    # Win and lose
    "LEVEL {0}\nCOMPLETED": "مرحله {0}\nتمام شد",
    "LEVEL {0}\nFAILED!": "مرحله {0}\nباختی!",
    "{0}% Completed!": "{0}٪ کامل شد!",
    "NEXT": "بعدی",
    "NO, THANKS": "نه، ممنون",
    "No, thanks": "نه، ممنون",
    "TRY AGAIN": "دوباره",
    "SKIP LEVEL": "رد کردن مرحله",
    "Claim": "دریافت",
    "Claim x{0}": "دریافت x{0}",
    "x{0}": "x{0}",
    "No video yet": "هنوز ویدیویی نیست",
    # Settings
    "SETTINGS": "تنظیمات",
    "SOUND": "صدا",
    "MUSIC": "موسیقی",
    "VIBRATION": "لرزش",
    "LANGUAGE": "زبان",
    "Code": "کد",
    "WITHDRAW": "برداشت",
    "CLOSE": "بستن",
    # Reward chest
    "REWARD!": "جایزه!",
    "WHAT'S INSIDE?": "داخلش چیه؟",
    "CLAIM": "دریافت",
    "BUY": "خرید",
    "USE IT": "استفاده کن",
    "Not enough gem!": "الماس کافی نیست!",
    "Reward Type is not valid": "نوع جایزه معتبر نیست",
    # Challenges
    "CHALLENGES": "چالش‌ها",
    "CHALLENGE {0}": "چالش {0}",
    "OUT OF BALLS!": "توپ‌ها تمام شد!",
    "Get more balls and keep going": "توپ بیشتر بگیر و ادامه بده",
    # Loading, updates, free rewards
    "KEL": "کِل",
    "BASKETBALL RACE": "مسابقه بسکتبال",
    "Loading...": "در حال بارگذاری...",
    "A new version is ready!": "نسخه جدید آماده است!",
    "Update the game to keep racing.": "برای ادامه مسابقه، بازی را به‌روز کن.",
    "UPDATE": "به‌روزرسانی",
    "FREE REWARD!": "جایزه رایگان!",
    "Watch a short video for a bonus": "یک ویدیوی کوتاه ببین و جایزه بگیر",
    # Reminders
    "Daily reward|Your daily reward is waiting!": "جایزه روزانه|جایزه روزانه‌ات منتظر است!",
    # The menu's prompts
    "NO INTERNET": "بدون اینترنت",
    "Can't load new levels from server!\n\nPlease check the internet connection.":
        "مرحله‌های جدید از سرور بارگیری نشد!\n\nلطفاً اتصال اینترنت را بررسی کن.",
    "RATE US": "به ما امتیاز بده",
    "Enjoying the race?\nTap a star to rate it!": "از مسابقه لذت می‌بری؟\nروی یک ستاره بزن!",
    "SEND": "ارسال",
    "LATER": "بعداً",
    # Promotions of other games
    "AD": "تبلیغ",
    "INSTALL": "نصب",
    # Purchases left unfinished
    "PURCHASE": "خرید",
    "Pending Purchase": "خرید ناتمام",
    "You may have a purchase that has not been completed yet. press countinue to check purchase "
    "status.": "شاید خریدی داری که هنوز کامل نشده است. برای دیدن وضعیت خرید، ادامه را بزن.",
    "CONTINUE": "ادامه",
    # Confirmations
    "OK": "باشه",
    "Cancel": "لغو",
}

# Texts under a key of their own, English and Persian: the reminders sent while the player is
# away, each a title and a message joined by "|" (the key itself has no "|").
KEYED = {
    "Notif.ComeBack": ("Come back and race!|Your rivals are already on the court.",
                       "برگرد و مسابقه بده!|رقیب‌هایت در زمین منتظرند."),
    "Notif.MissYou": ("We miss you!|A new race is waiting for you.",
                      "دلمان برایت تنگ شده!|یک مسابقه تازه منتظرت است."),
    "Notif.NewRace": ("Ready for a rematch?|Shoot, score and win the race!",
                      "آماده مسابقه دوباره‌ای؟|پرتاب کن، گل بزن و برنده شو!"),
}

# The challenge cards name their number in their title.
for n in range(1, 11):
    PERSIAN["CHALLENGE %d" % n] = "چالش %d" % n


def main():
    table = {english: [english, persian] for english, persian in sorted(PERSIAN.items())}
    for key, (english, persian) in KEYED.items():
        table[key] = [english, persian]
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(table, f, ensure_ascii=False, indent=1, sort_keys=True)
        f.write("\n")
    print("wrote %s (%d texts)" % (OUT, len(table)))


if __name__ == "__main__":
    main()

#include "framework/core/Utils.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/time/Time.h"

namespace Corvix {
namespace {

/// At least two digits, with a minus sign in front when negative ("05", "-01", "123").
std::string TwoDigits(int value) {
  std::string digits = std::to_string(std::abs(value));
  if (digits.size() < 2)
    digits.insert(0, 2 - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

/// The value with at least two integer digits and exactly `decimals` fraction digits. Rounds
/// the value's shortest decimal form half away from zero, so 15.25 with one digit is "15.3"
/// (printf would round the binary value to even and write "15.2").
std::string FormatSeconds(float value, int decimals) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value), std::chars_format::fixed);
  if (result.ec != std::errc())
    return "00";  // not reached for a finite float
  const std::string_view shortest(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t dot = shortest.find('.');
  std::string whole(shortest.substr(0, dot));
  std::string fraction(dot == std::string_view::npos ? std::string_view()
                                                     : shortest.substr(dot + 1));

  const bool roundUp = fraction.size() > static_cast<size_t>(decimals) &&
                       fraction[static_cast<size_t>(decimals)] >= '5';
  fraction.resize(static_cast<size_t>(decimals), '0');
  if (roundUp) {
    std::string digits = whole + fraction;
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9')
      digits[--i] = '0';
    if (i == 0) {
      digits.insert(0, 1, '1');
    } else {
      ++digits[i - 1];
    }
    whole = digits.substr(0, digits.size() - fraction.size());
    fraction = digits.substr(whole.size());
  }
  if (whole.size() < 2)
    whole.insert(0, 2 - whole.size(), '0');
  std::string text = decimals > 0 ? whole + "." + fraction : whole;
  const bool zero = text.find_first_not_of("0.") == std::string::npos;
  return value < 0 && !zero ? "-" + text : text;
}

}  // namespace

Utils::StopWatch Utils::StopWatch::Create(float delay) {
  StopWatch watch;
  watch.Reset(delay);
  return watch;
}

void Utils::StopWatch::Reset(float delay) {
  counter = Platform::Time::time() + delay;
  unscaledCounter = Platform::Time::unscaledTime() + delay;
  realtimeCounter = Platform::Time::realtimeSinceStartup() + delay;
}

float Utils::StopWatch::Timer() const {
  return Platform::Time::time() - counter;
}

float Utils::StopWatch::UnscaledTimer() const {
  return Platform::Time::unscaledTime() - unscaledCounter;
}

float Utils::StopWatch::RealtimeTimer() const {
  return Platform::Time::realtimeSinceStartup() - realtimeCounter;
}

std::string Utils::TimeToString(float time, int decimals) {
  if (!std::isfinite(time))
    return "00:00";
  // Whole seconds saturate rather than overflow for absurd values.
  const double clamped =
      std::fmax(std::fmin(static_cast<double>(time), 2147483647.0), -2147483648.0);
  const int s = static_cast<int>(clamped);
  const int hours = s / 3600;
  const int minutes = (s % 3600) / 60;
  const float seconds = std::fmod(time, 60.0f);
  if (decimals != 1 && decimals != 2 && decimals != 3)
    decimals = 0;
  const std::string secondsText = FormatSeconds(seconds, decimals);
  if (hours < 1)
    return TwoDigits(minutes) + ":" + secondsText;
  return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + secondsText;
}

}  // namespace Corvix

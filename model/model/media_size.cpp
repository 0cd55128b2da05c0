/*
 * Turns media names into sizes in points, finds a size among a queue's names, and chooses the
 * envelope's name from the paper settings. Names are lowercased first, then medium_size reads the
 * size out of the name itself through dimensions or looks it up in kNamedSizes. Matching goes by
 * size rather than by spelling, so medium_among can pair names of different styles. The functions
 * keep no state between calls; a name that can't be read gives an empty optional, which
 * medium_among skips.
 */
#include "model/media_size.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/ascii.h"

namespace kinroll::model {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kPointsPerMillimetre = 72 / 25.4;

struct NamedSize {
  // Must be lower case, since medium_size compares it with a lowercased key.
  std::string_view name;
  // The width must be the shorter side: medium_size hands the pair on as it stands, while
  // dimensions sorts its two.
  double width, height;  // in millimetres when metric, else in inches
  bool metric;
};

// The short names that spoolers and drivers give the common envelopes and papers.
constexpr std::array<NamedSize, 23> kNamedSizes = {{
    {"dl", 110, 220, true},
    {"envdl", 110, 220, true},
    {"env10", 4.125, 9.5, false},
    {"com10", 4.125, 9.5, false},
    {"envc4", 229, 324, true},
    {"c4", 229, 324, true},
    {"envc5", 162, 229, true},
    {"c5", 162, 229, true},
    {"envc6", 114, 162, true},
    {"c6", 114, 162, true},
    {"envc65", 114, 229, true},
    {"c65", 114, 229, true},
    {"envmonarch", 3.875, 7.5, false},
    {"monarch", 3.875, 7.5, false},
    {"env9", 3.875, 8.875, false},
    {"env11", 4.5, 10.375, false},
    {"env12", 4.75, 11, false},
    {"a4", 210, 297, true},
    {"a5", 148, 210, true},
    {"a6", 105, 148, true},
    {"letter", 8.5, 11, false},
    {"legal", 8.5, 14, false},
    {"executive", 7.25, 10.5, false},
}};

// strtod over plain digits, not std::from_chars: that one brings in the
// maths library for its rounding mode.
std::optional<double> positive_number(std::string_view text) {
  // Checking the characters first keeps out what strtod would also take: leading blanks, a sign,
  // "inf", "nan" and hexadecimal.
  bool plain = !text.empty() && (is_digit(text.front()) || text.front() == '.') &&
               text.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
  if (!plain) return std::nullopt;
  std::string number(text);
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(number.c_str(), &end);
  // The end check refuses leftovers such as "1.2.3" or "1e". The upper bound also keeps the sizes
  // small enough for the conversion to long in millimetres.
  if (errno != 0 || end != number.c_str() + number.size() || !(value > 0) || value > 1e5) {
    return std::nullopt;
  }
  return value;
}

// "WIDTHxHEIGHT" followed by a unit, each side in points once scaled.
std::optional<MediumSize> dimensions(std::string_view text, double default_scale) {
  struct Unit {
    std::string_view suffix;
    double scale;
  };
  constexpr Unit kUnits[] = {{"mm", kPointsPerMillimetre},
                             {"cm", 10 * kPointsPerMillimetre},
                             {"in", kPointsPerInch},
                             {"ft", 12 * kPointsPerInch},
                             {"pt", 1}};
  double scale = default_scale;
  for (const Unit& unit : kUnits) {
    if (text.ends_with(unit.suffix)) {
      scale = unit.scale;
      text.remove_suffix(unit.suffix.size());
      break;
    }
  }
  // A default scale of 0 means that the unit is required; a default of 1 reads bare numbers as
  // points.
  if (scale == 0) return std::nullopt;
  std::size_t times = text.find('x');
  if (times == std::string_view::npos) return std::nullopt;
  auto width = positive_number(text.substr(0, times));
  auto height = positive_number(text.substr(times + 1));
  if (!width || !height) return std::nullopt;
  // Puts the short edge first whichever way round the name gives it: "220x110mm" and "110x220mm"
  // both become about 311.8 x 623.6 points.
  return MediumSize{std::min(*width, *height) * scale, std::max(*width, *height) * scale};
}

// The territory of a locale name such as "en_US.UTF-8".
std::string_view territory(std::string_view locale) {
  std::size_t underscore = locale.find('_');
  // A locale such as "C" or "C.UTF-8" names no territory, and letter_world then goes on to the
  // system's paper.
  if (underscore == std::string_view::npos) return {};
  locale.remove_prefix(underscore + 1);
  return locale.substr(0, locale.find_first_of(".@"));
}

bool is_letter_paper(std::string_view paper) {
  constexpr std::string_view kLetterPapers[] = {"letter",  "legal",      "executive", "ledger",
                                                "tabloid", "halfletter", "statement"};
  std::string name = ascii_lowercase(paper);
  return std::find(std::begin(kLetterPapers), std::end(kLetterPapers), name) !=
         std::end(kLetterPapers);
}

// Countries whose paper is letter, by the locales' paper settings.
bool letter_territory(std::string_view country) {
  constexpr std::string_view kLetterCountries[] = {"US", "CA", "MX", "CL", "CO", "CR", "GT",
                                                   "NI", "PA", "PH", "PR", "SV", "VE", "DO"};
  return std::find(std::begin(kLetterCountries), std::end(kLetterCountries), country) !=
         std::end(kLetterCountries);
}

// The first setting that says something decides, even when its answer is no: a paper of "a4" wins
// over the locale "en_US". With nothing set the answer is false, as an empty name is not in the
// letter list.
bool letter_world(const PaperSettings& settings) {
  if (!settings.paper.empty()) return is_letter_paper(settings.paper);
  if (std::string_view country = territory(settings.locale); !country.empty()) {
    return letter_territory(country);
  }
  return is_letter_paper(settings.system);
}

// The tolerance absorbs rounding between units. DL is 311.8 x 623.6 points and "Custom.312x624" is
// 312 x 624, so they match. Sides are compared in order, which relies on both sizes having the
// short edge first.
bool same_size(MediumSize a, MediumSize b) {
  constexpr double kTolerance = 1.5;
  return std::abs(a.width - b.width) <= kTolerance && std::abs(a.height - b.height) <= kTolerance;
}

// A driver's variant of a size, such as "EnvDL.Fullbleed"; the dots of a
// size ("na_number-10_4.125x9.5in", "Custom.120x235mm") are followed by a digit.
bool is_variant(std::string_view name) {
  // The last dot decides: in "na_number-10_4.125x9.5in" it stands before a 5, so the name is
  // plain, while "EnvDL.Fullbleed" has a letter there.
  std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot + 1 < name.size() &&
         std::isalpha(static_cast<unsigned char>(name[dot + 1])) != 0;
}

bool names_envelope(std::string_view name) {
  std::string key = ascii_lowercase(name);
  constexpr std::string_view kEnvelopeWords[] = {"env",      "dl",      "c4",     "c5",
                                                 "c6",       "monarch", "com10",  "number-",
                                                 "personal", "invite",  "italian"};
  // A word counts at the start of the name or right after an underscore. "EnvDL" matches by its
  // beginning and "iso_dl_110x220mm" by "_dl", while "iso_a4_210x297mm" matches neither way.
  std::string_view first = std::string_view(key).substr(0, key.find_first_of("._"));
  for (std::string_view word : kEnvelopeWords) {
    if (first.starts_with(word) || key.find("_" + std::string(word)) != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool envelope_or_custom(std::string_view name) {
  return ascii_lowercase(name).starts_with("custom.") || names_envelope(name);
}

std::string envelope_size_names() {
  return "DL, C4, C5, C6, C65, Env10, Monarch, Env9, Env11, Env12, or Custom.WIDTHxHEIGHTmm";
}

std::optional<std::string> medium_among(const std::vector<std::string>& choices, MediumSize size) {
  std::optional<std::string> variant;
  for (const std::string& choice : choices) {
    std::optional<MediumSize> found = medium_size(choice);
    if (!found || !same_size(*found, size)) continue;
    // A plain name ends the search at once; a variant is only remembered, the first one found, in
    // case no plain name follows.
    if (!is_variant(choice)) return choice;
    if (!variant) variant = choice;
  }
  return variant;
}

std::vector<std::string> envelope_media(const std::vector<std::string>& choices) {
  std::vector<std::string> envelopes;
  for (const std::string& choice : choices) {
    if (!is_variant(choice) && names_envelope(choice)) {
      envelopes.push_back(choice);
    }
  }
  return envelopes;
}

// Whole millimetres, half up (sizes are positive): std::lround would make
// the programs load the maths library.
std::string millimetres(MediumSize size) {
  // No. 10 is 297 x 684 points, or 104.775 x 241.3 mm, and shows as "105 x 241 mm".
  auto whole = [](double points) {
    return std::to_string(static_cast<long>(points / kPointsPerMillimetre + 0.5));
  };
  return whole(size.width) + " x " + whole(size.height) + " mm";
}

std::optional<MediumSize> medium_size(std::string_view name) {
  std::string key = ascii_lowercase(name);
  // Comes before the dot is cut off below, which would take the size away with it. Without a unit
  // the numbers are points.
  if (key.starts_with("custom.")) return dimensions(std::string_view(key).substr(7), 1);
  // Self-describing names end in their size: class_name_WIDTHxHEIGHTunit.
  if (std::size_t last = key.rfind('_'); last != std::string::npos && key.find('_') != last) {
    // At least two underscores are needed to get here, and the last part alone then decides; there
    // is no fallback to the table. "iso_dl_110x220mm" leaves "110x220mm", whose unit is required.
    return dimensions(std::string_view(key).substr(last + 1), 0);
  }
  // A driver's variant of a size ("EnvDL.Fullbleed") has the size of the size.
  key = key.substr(0, key.find('.'));
  for (const NamedSize& size : kNamedSizes) {
    if (size.name != key) continue;
    double scale = size.metric ? kPointsPerMillimetre : kPointsPerInch;
    return MediumSize{size.width * scale, size.height * scale};
  }
  return std::nullopt;
}

bool letter_paper(const PaperSettings& settings) { return letter_world(settings); }

std::string envelope_medium(const PaperSettings& settings) {
  // Returned without checking that medium_size can read it. The two defaults below do carry their
  // size in the name.
  if (!settings.envelope.empty()) return settings.envelope;
  return letter_world(settings) ? "na_number-10_4.125x9.5in" : "iso_dl_110x220mm";
}

}  // namespace kinroll::model

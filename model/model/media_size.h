#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kinroll::model {

// A medium as it is fed, in points (1/72 inch): the width is its short edge.
struct MediumSize {
  double width = 0;
  double height = 0;
};

// The size of a spooler's media name: a self-describing one ("iso_dl_110x220mm",
// "na_number-10_4.125x9.5in"), a custom one ("Custom.110x220mm"), or the
// usual short name of an envelope or paper ("DL", "EnvDL", "Env10", "A4").
std::optional<MediumSize> medium_size(std::string_view name);

// The choice among a queue's media names that has this size (to a point and
// a half), a plain one before a variant such as "EnvDL.Fullbleed".
std::optional<std::string> medium_among(const std::vector<std::string>& choices, MediumSize size);

// The choices that name envelopes, without their variants.
std::vector<std::string> envelope_media(const std::vector<std::string>& choices);

// Whether the media name is that of an envelope, or of a custom size
// ("Custom.120x235mm"), which may be any envelope; not of a paper ("A4").
bool envelope_or_custom(std::string_view name);

// The short names of the envelope sizes known here, for messages: "DL, C4, ...".
std::string envelope_size_names();

// "110 x 220 mm", for messages.
std::string millimetres(MediumSize size);

// Where the envelope's size comes from, in the order they are asked.
struct PaperSettings {
  std::string envelope;  // KINROLL_ENVELOPE: a media name, used as it is
  std::string paper;     // PAPERSIZE, else the first word of the PAPERCONF file
  std::string locale;    // LC_ALL, else LC_PAPER, else LANG
  std::string system;    // the first word of /etc/papersize
};

// Whether the paper is letter: the paper named, else the country of the
// locale, else the system's paper.
bool letter_paper(const PaperSettings& settings);

// The media name of the envelope: the one KINROLL_ENVELOPE names, else US
// No. 10 where the paper is letter, else DL.
std::string envelope_medium(const PaperSettings& settings);

}  // namespace kinroll::model

// The .vdjsample header editor: a small dialog over the bank editor with the
// sample's play mode, key, tempo, key-match and tempo-sync modes and, for
// newer files, the stems to swap. Escape leaves it; when something changed
// the user is asked whether to save, and the file is then saved through a
// checked copy (sampler/sample_header.h). GUI thread only.
#pragma once

#include <string>
#include <string_view>

namespace sampler {

constexpr int kSampleHeaderWindow = 423;
constexpr int kSampleKeyList = 424;
constexpr int kSampleTempoField = 425;
constexpr int kSamplePlayModeList = 426;
constexpr int kSampleKeyMatchList = 427;
constexpr int kSampleTempoSyncList = 428;
constexpr int kSampleStemsList = 429;

constexpr int kHeaderReturnEvent = 13;
constexpr int kHeaderEscapeEvent = 27;

// The dialog's title.
inline constexpr std::u16string_view kSampleOptionsTitle = u"Edit VDJ Sampler Options.";

// The key list's 25 texts, "Not Set" first.
extern const char16_t* const kSampleKeyTexts[25];

// Shows the dialog for the sample file at `path` and returns when it has
// closed. A file that is missing, empty, held by another program, read-only,
// not beginning "VDJ", of a version below 800 or whose header declares a
// layout that cannot be trusted opens nothing and shows nothing. A field
// that the header does not hold (the key, key-match mode or stems of a
// short header, or where a stored name or path lies) shows one "Not Set"
// entry in a disabled list and is never written.
void EditVDJSampleFile(std::u16string_view path);

}  // namespace sampler

// The translator's test language "test.lang".
//
// While the translator's test mode lasts (the setting `TM`, a date in seconds,
// lies in the future), a translator imports a language file of their own; it
// is kept as "test.lang" in the folder "Languages" under the program's own
// folder and offered as the language "test". Once the mode has ended, the
// next start removes it.
#pragma once

#include <string>
#include <string_view>

namespace localization {

// The folder "Languages" under the program's own folder, and "test.lang" in it.
std::u16string LanguagesFolder();
std::u16string TestLanguagePath();

// True while `TM` lies after the present date and time.
bool TranslatorTestModeOn();

// With `import` 1 while the test mode lasts: asks for a language file and
// stores it as the test language; true only when it was written. In every
// other case it cleans up: the test language and the program's other language
// files go once the test mode has ended, and "es.lang", "de.lang" and
// "bz.lang" (languages now built in) at every call. `mode` is not used.
bool ExtractLanguageFiles(int mode, int import);

}  // namespace localization

// Single options in the settings store, found and replaced by text search.
//
// An option stands in settings.xml in one of three forms: plain
// "<name>value</name>", modified "<name modified="yes">value</name>" or empty
// "<name />". Names are VirtualDJ's element names, matched in the letter case
// in which they are passed; a name that is not a plain XML name ("a-z",
// "A-Z", "_" first, then also digits, "-" and ".") is never found.
#pragma once

#include <string>
#include <string_view>

#include "vdjsettings/settings_text.h"

namespace vdjsettings {

inline constexpr std::u16string_view kNotSet = u"Not Set";
inline constexpr std::u16string_view kNotAvailable = u"Not Available";

// The option's raw value (neither trimmed nor unescaped): from the first
// plain start tag, or when there is none from the first modified one, up to
// the next end tag (found without regard to case). "Not Set" for an empty
// value, a start without an end, or only the empty form; "Not Available"
// when the store holds none of the forms. An empty store is read from
// settings.xml for this call only.
std::u16string GetValueFromTags(std::u16string_view store, std::u16string_view name);

// The store with every occurrence of the option in the modified form with
// the value ("broadcastVideoKey" and "broadcastVideoURL" in the plain form),
// or in the empty form when the value is "" or "Not Set". An option the store
// does not hold is never added. The value is stored as it is passed except
// that "<" becomes "&lt;" and a "&" that begins no entity or character
// reference becomes "&amp;", so the file stays well formed and a value read
// and set again is stored as it was. An empty store is read from settings.xml
// and returned with the change.
VDJSettingsStore SetValueInTags(std::u16string_view store, std::u16string_view name, std::u16string_view value);

// Options whose values are secrets (stream keys, proxy log-in, service keys):
// their values never reach the diagnostics log, the screen or speech.
bool IsSecretOption(std::u16string_view name);

// True for a name that the two operations look for.
bool IsPlainOptionName(std::u16string_view name);

// The value as SetValueInTags stores it.
std::u16string EscapeOptionValue(std::u16string_view value);

}  // namespace vdjsettings

// What counts as a folder link on Windows: a folder whose reparse point
// stands for another place. Only name-surrogate reparse tags do (symbolic
// links, junctions, mount points); cloud-synced folders (OneDrive's
// Documents among them) and other reparse points of that kind are real
// folders with their contents in place.
#pragma once

namespace platform::win32 {

// From a listing's attributes and reparse tag (FindFirstFileW's
// dwReserved0, which holds the tag when the attributes mark a reparse
// point). A reparse point listed with tag 0, which no reparse point has,
// cannot be told apart and counts as a link: not entered, nothing deleted
// through it.
bool IsFolderLink(unsigned long attributes, unsigned long reparseTag);

}  // namespace platform::win32

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "announce/services.h"
#include "core/program_identity.h"
#include "core/text.h"
#include "shell/seams.h"
#include "shell/shell_seams.h"
#include "vdjsettings/launch.h"
#include "wiring/services.h"

namespace {

// Once every subsystem has registered its services through the call that the
// program's entry makes, no seam is left empty: one that its subsystem does
// not fill (or a subsystem left out of that call) is printed and fails the
// test.
TEST(ProgramSeams, EverySubsystemFillsItsSeams) {
    shell::EmptyAllSeams();
    wiring::RegisterAllServices();
    std::vector<std::u16string> empty;
    for (const std::u16string& name : shell::EmptySeams()) {
        // The seams that the seam tests declare for themselves.
        if (name.starts_with(u"Test") || name.starts_with(u"menu 9")) continue;
        empty.push_back(name);
        std::cout << "left empty: " << core::ToUtf8(name) << "\n";
    }
    EXPECT_TRUE(empty.empty()) << empty.size() << " seams are left empty";
    shell::EmptyAllSeams();
    announce::ResetServices();
    core::SetVDJDocsPathLookup(nullptr);
    vdjsettings::SetLoadOCRMatchTexts(nullptr);
}

}  // namespace

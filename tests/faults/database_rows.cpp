// The database cleaner: every song database and its backup.
#ifndef _WIN32

#include <string>

#include "broadcast/database_cleaner.h"
#include "broadcast/database_generator.h"
#include "core/text.h"
#include "fault_bench.h"
#include "localization/named_texts.h"

namespace faults {
namespace {

namespace L = localization;

std::vector<Writer> DatabaseWriters() {
    return {
        {.name = "database cleaner",
         .prepare =
             [](Bench& b) {
                 databasegen::Options options;
                 options.songs = 12;
                 options.missingEvery = 4;
                 const databasegen::Database db = databasegen::Generate(options);
                 for (const std::string& song : db.present) b.Write(core::FromUtf8(song), "mp3");
                 b.Write(b.Docs() + u"\\database.xml", db.bytes);
                 b.Write(b.Docs() + u"\\database.vltbackup", "the backup of an earlier cleaning");
             },
         .run =
             [](Bench&) {
                 AnswerYesTo();
                 broadcast::VDJDatabaseToolsXML();
                 return true;
             },
         .report = {.byResult = false, .failure = {L::LangDatabaseNotCleaned, L::LangBackupFailed}},
         .backups = {u"C:\\Users\\tester\\Documents\\VirtualDJ\\database.vltbackup"}},
    };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Database, Bench, testing::ValuesIn(DatabaseWriters()), RowName);

}  // namespace faults

#endif

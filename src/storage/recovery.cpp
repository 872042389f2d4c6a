// Start-up after a save or a group deletion was cut short: the temporary
// copies of interrupted saves go, and a deletion recorded in its journal is
// finished (ALIAS is the one it wrote) or undone (it is not).
#include "app/form1.h"
#include "groups/deletion_journal.h"
#include "storage/data_files.h"

void TForm1::RecoverInterruptedWork() {
    for (const AnsiString& name : platform::FileNamesIn(DataDir))
        if (storage::IsLeftoverOfSave(name)) platform::DeleteFile(DataDir + name);

    const AnsiString journalFile = DataDir + groups::JournalName;
    if (!platform::FileExists(journalFile)) return;
    const auto journal = groups::ParseJournal(platform::ReadWholeFile(journalFile));
    if (!journal) {
        // Never acted on: a journal is written whole before the first move.
        platform::DeleteFile(journalFile);
        return;
    }
    const auto exists = [&](const AnsiString& name) { return platform::FileExists(DataDir + name); };
    const bool aliasWritten =
        platform::FileExists(AliasFile) && groups::AliasDigest(platform::ReadWholeFile(AliasFile)) == journal->newAlias;
    if (aliasWritten) {
        // The new ALIAS stands: only the deleted groups' files are left.
        for (const auto& m : journal->moves)
            if (groups::IsSetAside(m.to)) platform::DeleteFile(DataDir + m.to);
        // No group left: the empty stand-in, if the end came before it.
        if (journal->createdFirst && !platform::FileExists(FirstGroupFile))
            platform::ReplaceWholeFile(FirstGroupFile, "");
    } else {
        // The old ALIAS stands: every file goes back where it was, newest
        // move first.
        if (journal->createdFirst) {
            // The empty stand-in for no group was made after every move; the
            // first group's own file was set aside by then.
            bool firstSetAside = false;
            for (const auto& m : journal->moves)
                if (m.from == "velpar1.txt" && exists(m.to)) firstSetAside = true;
            if (firstSetAside && platform::FileSize(FirstGroupFile) == 0) platform::DeleteFile(FirstGroupFile);
        }
        for (auto m = journal->moves.rbegin(); m != journal->moves.rend(); ++m)
            if (exists(m->to) && !exists(m->from)) platform::RenameFile(DataDir + m->to, DataDir + m->from);
    }
    platform::DeleteFile(journalFile);
}

#pragma once
// DATA in a folder a file-sync engine keeps equal on several computers: a
// state folder for this machine, and the steps the sync tests share.
#include "core/data_dir_fixture.h"

#include <QDir>
#include <QFile>

#include <string>
#include <utility>
#include <vector>

class SyncTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        ASSERT_TRUE(QDir(tmp.path()).mkpath("state"));
        data.SetStateFolder(tmp.path().toStdString() + "/state/");
        data.Seconds = [this] { return now; };
    }
    bool exists(const std::string& name) const { return QFile::exists(QString::fromStdString(in(name))); }
    // The files as this machine last saw them: read through the door.
    void seen(const std::string& name) { data.LoadLines(data.Dir() + name); }
    // DATA in a synced folder, on a clock the test drives, with these groups
    // (name, file) as this machine first looked at them.
    void startSynced(const std::vector<std::pair<std::string, std::string>>& groups) {
        QDir(QString::fromStdString(tmp.path().toStdString() + "/state")).removeRecursively();
        ASSERT_TRUE(QDir(QString::fromStdString(in(""))).mkpath(".stfolder"));
        data.SetStateFolder(tmp.path().toStdString() + "/state/");
        now = 1000;
        data.Seconds = [this] { return now; };
        std::string alias;
        for (size_t i = 0; i < groups.size(); ++i) {
            alias += groups[i].first + "\r\n";
            write(in("velpar" + std::to_string(i + 1) + ".txt"), groups[i].second);
        }
        for (size_t i = groups.size() + 1; i <= 9; ++i)
            QFile::remove(QString::fromStdString(in("velpar" + std::to_string(i) + ".txt")));
        write(in("ALIAS"), alias);
        seen("ALIAS");
        data.MergeSyncedCopies();
    }
    // A look at the synced files, and another once a conflict copy of the
    // other computer's version has waited for that computer to merge it.
    storage::DataFolder::SyncChanges mergeCopies(storage::DataFolder* folder = nullptr) {
        storage::DataFolder& d = folder ? *folder : data;
        storage::DataFolder::SyncChanges changes = d.MergeSyncedCopies();
        now += storage::DataFolder::RepairSeconds;
        const storage::DataFolder::SyncChanges later = d.MergeSyncedCopies();
        changes.groupNames = changes.groupNames || later.groupNames;
        changes.groupFiles.insert(later.groupFiles.begin(), later.groupFiles.end());
        return changes;
    }
    long long now = 1000;
};

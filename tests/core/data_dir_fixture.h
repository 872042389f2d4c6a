#pragma once
// A working folder with an empty DATA, the data folder opened on it, and
// what it tells the user collected.
#include "storage/data_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath("DATA"));
        data.Open(tmp.path().toStdString() + "//DATA//");
        data.Notify = [this](const AnsiString& m) { told.push_back(m); };
    }
    // A file in DATA, by the file system's path.
    std::string in(const std::string& name) const { return tmp.path().toStdString() + "/DATA/" + name; }
    static void write(const std::string& path, const std::string& bytes) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    static std::string read(const std::string& path) {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll().toStdString();
    }
    QTemporaryDir tmp;
    storage::DataFolder data;
    std::vector<AnsiString> told;
};

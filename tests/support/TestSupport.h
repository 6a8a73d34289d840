#pragma once

#include "QtPrinters.h"
#include "ScriptedDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

// A throwaway program folder, also holding the books, with a fresh ledger open in DM1, the scripted dialogs installed
// and the clock fixed at 2026-03-04 09:30:00.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& relative) const;
    // Fails the test when an error message was shown that the test did not take; run at every test's end.
    void expectEveryErrorAccountedFor() const;
    // Runs one statement on a second handle-free query and returns the first column of every row as text.
    QStringList column(const QString& sql) const;
    // Writes a settings file with these raw bytes.
    void writeSettingsBytes(const QByteArray& bytes) const;

    QTemporaryDir folder;
    ScriptedDialogs* dialogs = nullptr;

private:
    std::unique_ptr<ui::Dialogs> previousDialogs_;
};

} // namespace testing_support

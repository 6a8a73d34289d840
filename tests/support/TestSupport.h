#pragma once

#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "store/TDM1.h"

#include <QFont>
#include <QTemporaryDir>
#include <QVariantList>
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
    // Runs one statement and returns the first column of every row as text.
    QStringList column(const QString& sql) const;
    // Writes a settings file with these raw bytes.
    void writeSettingsBytes(const QByteArray& bytes) const;

    QTemporaryDir folder;
    ScriptedDialogs* dialogs = nullptr;
    // Set by a test that changes the operation log behind the program's back; every other test leaves a log whose
    // chain holds.
    bool logTampered = false;

private:
    std::unique_ptr<ui::Dialogs> previousDialogs_;
};

// True when the tests of this run use a server ledger (the environment says so) instead of a ledger file.
bool onServer();
// Skips the running test on a server ledger: for what only a ledger file has (its bytes, its locks, its pragmas).
#define SKIP_ON_SERVER()                                                                                               \
    if (testing_support::onServer())                                                                                   \
    GTEST_SKIP() << "a ledger file only"

// The test command's throwaway server, and this test process's own schema on it (PGOPTIONS points every
// connection of the process there).
store::ServerLocation testServer();
QString serverSchema();
// An empty schema of this process: no ledger in it.
void freshServerSchema(const store::ServerLocation& location);
// Runs statements in the server's own SQL on a connection of its own, beside the ledger's.
void runOnServer(const store::ServerLocation& location, const QStringList& statements);

// Runs one statement written for SQLite's syntax (the ledger's dialect), rendered for the engine of the open
// ledger, with its values bound in order; returns every row.
QList<QVariantList> sqlRows(const QString& sql, const QVariantList& bindings = {});
void execute(const QString& sql, const QVariantList& bindings = {});

// Where the totals the open ledger keeps per account and day differ from its journal's rows, one line per
// figure found on one side only; empty when they agree, as they must after every write.
std::string keptTotalsDifference();

// The program's face, set as at start, for text looked at as a user sees it; the previous face comes back after.
class ProgramFont {
public:
    ProgramFont();
    ~ProgramFont();
    ProgramFont(const ProgramFont&) = delete;
    ProgramFont& operator=(const ProgramFont&) = delete;

private:
    QFont previous_;
};

// The runs of pixel rows of a widget's picture that hold ink (a pixel unlike the top-left one, its background),
// from the top down.
struct InkBand {
    int top;
    int bottom;
};
QList<InkBand> inkBands(QWidget& widget);
// The fewest blank rows between two neighbouring bands; -1 for fewer than two bands.
int narrowestGap(const QList<InkBand>& bands);

} // namespace testing_support

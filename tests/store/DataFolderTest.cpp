/*
 * Checks where store places the user's books. They go beside the program when the program folder
 * holds the portable marker or an mdb folder. Otherwise they go in an absolute XDG_DATA_HOME, and
 * failing that in HOME/.local/share, each under a Qandrel folder. A pinned folder overrides this
 * rule. Each test runs in a temporary root holding program/ and home/, with HOME and XDG_DATA_HOME
 * set per case and put back afterwards by SavedVariable, and verifies that createDataFolder makes
 * the folder while leaving the program folder as it was.
 */
#include "store/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// What the program folder holds before the start.
enum class Holds { Nothing, Marker, LedgerFolder, FileNamedMdb };
// What XDG_DATA_HOME is set to.
enum class Xdg { Unset, Absolute, Relative };
// Where the data folder is expected to end up.
enum class Books { BesideProgram, InXdgDataHome, InHomeLocalShare };

struct Case {
    const char* name;
    Holds holds;
    Xdg xdg;
    Books expected;
};

// Puts an environment variable back as it was when the test ends.
class SavedVariable {
public:
    // Records the value at construction; the optional keeps an unset variable apart from an empty
    // one.
    explicit SavedVariable(const char* name)
        : name_(name) {
        if (qEnvironmentVariableIsSet(name))
            value_ = qgetenv(name);
    }
    // Restores the recorded value, or unsets the variable if it was unset at construction.
    ~SavedVariable() {
        if (value_)
            qputenv(name_, *value_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> value_;
};

class DataFolder : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("program")));
        // Every test starts with this program folder and no pinned data folder, so the rule
        // decides.
        store::setProgramFolder(program());
        store::setDataFolder({});
        // HOME points into the temporary root, so the .local/share fallback is created there
        // rather than in the real home.
        qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
        qunsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        store::setProgramFolder({});
        store::setDataFolder({});
    }

    QString program() const { return root.filePath(QStringLiteral("program")); }
    QStringList programEntries() const {
        return QDir(program()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root;
    // Constructed with the fixture before SetUp changes the variables. Declared after root, these
    // are destroyed first, so the variables are restored before root deletes the folder.
    SavedVariable home{"HOME"};
    SavedVariable xdg{"XDG_DATA_HOME"};
};

TEST_P(DataFolder, BooksGoBesideAPortableProgramOrIntoTheUsersDataFolder) {
    const Case& c = GetParam();
    QDir folder(program());
    switch (c.holds) {
    case Holds::Nothing:
        break;
    case Holds::Marker: {
        QFile marker(folder.filePath(store::portableMarkerName()));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        break;
    }
    case Holds::LedgerFolder:
        ASSERT_TRUE(folder.mkdir(QStringLiteral("mdb")));
        break;
    case Holds::FileNamedMdb: {
        QFile file(folder.filePath(QStringLiteral("mdb")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        break;
    }
    }
    switch (c.xdg) {
    case Xdg::Unset:
        break;
    case Xdg::Absolute:
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("xdg"))));
        break;
    case Xdg::Relative:
        qputenv("XDG_DATA_HOME", "relative/data");
        break;
    }
    // Snapshot compared at the end to show that nothing was created in the program folder.
    const QStringList before = programEntries();

    QString expected;
    switch (c.expected) {
    case Books::BesideProgram:
        // Every expected folder ends in a slash, as dataFolder returns it.
        expected = program() + u'/';
        break;
    case Books::InXdgDataHome:
        expected = root.filePath(QStringLiteral("xdg/Qandrel/"));
        break;
    case Books::InHomeLocalShare:
        expected = root.filePath(QStringLiteral("home/.local/share/Qandrel/"));
        break;
    }

    EXPECT_EQ(store::isPortable(program()), c.expected == Books::BesideProgram);
    // An empty string means the folder was made without error.
    EXPECT_EQ(store::createDataFolder(), QString());
    EXPECT_EQ(store::dataFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(store::ledgerPath(), expected + QStringLiteral("mdb/zhangwu.mdb"));
    EXPECT_EQ(store::dataPath(QStringLiteral("myini.ini")), expected + QStringLiteral("myini.ini"));
    // What ships with the program is still read from the program folder, which the start leaves as it was.
    EXPECT_EQ(store::programPath(QStringLiteral("help.html")), program() + QStringLiteral("/help.html"));
    EXPECT_EQ(programEntries(), before);
}

// A relative XDG_DATA_HOME counts as unset, and a regular file named mdb does not make the program
// portable; each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Folders, DataFolder,
    ::testing::Values(Case{"MarkerFile", Holds::Marker, Xdg::Absolute, Books::BesideProgram},
                      Case{"ExistingLedgerFolder", Holds::LedgerFolder, Xdg::Absolute, Books::BesideProgram},
                      Case{"NeitherUsesXdgDataHome", Holds::Nothing, Xdg::Absolute, Books::InXdgDataHome},
                      Case{"AFileNamedMdbIsNoLedgerFolder", Holds::FileNamedMdb, Xdg::Absolute, Books::InXdgDataHome},
                      Case{"NoXdgDataHomeMeansHomeLocalShare", Holds::Nothing, Xdg::Unset, Books::InHomeLocalShare},
                      Case{"ARelativeXdgDataHomeIsIgnored", Holds::Nothing, Xdg::Relative, Books::InHomeLocalShare}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A file already at xdg/Qandrel stops the folder from being made; the error carries that path in
// native form and says a file of the same name exists.
TEST_F(DataFolder, AFolderThatCannotBeMadeIsReportedWithItsPath) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("xdg"))));
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("xdg")));
    QFile blocker(root.filePath(QStringLiteral("xdg/Qandrel")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString error = store::createDataFolder();
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(root.filePath(QStringLiteral("xdg/Qandrel")))))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("同名的文件"))) << error.toStdString();
}

// A non-empty path pins the data folder; an empty one returns to the rule, which here, with
// XDG_DATA_HOME unset by SetUp, gives home/.local/share/Qandrel/.
TEST_F(DataFolder, APinnedFolderWinsOverTheRule) {
    store::setDataFolder(root.filePath(QStringLiteral("pinned")));
    // The pinned path is used as given, with mdb/zhangwu.mdb appended.
    EXPECT_EQ(store::ledgerPath(), root.filePath(QStringLiteral("pinned/mdb/zhangwu.mdb")));
    store::setDataFolder({});
    EXPECT_EQ(store::dataFolder(), root.filePath(QStringLiteral("home/.local/share/Qandrel/")));
}

} // namespace

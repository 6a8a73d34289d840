/*
 * Tests the window helpers for required fields, row menus, the save-file flow and amount entry.
 * Each test runs a table of cases, building a fresh form, grid or edit for each one. The fixture's
 * `dialogs` object is loaded beforehand with file choices and answers, then read afterwards for
 * the messages shown and whether everything queued was used. The checks cover what was shown,
 * where focus landed and what text each widget kept.
 */
#include "TestSupport.h"
#include "ui/AmountEdit.h"
#include "ui/RequiredFields.h"
#include "ui/RowMenu.h"
#include "ui/SaveFileFlow.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using testing_support::Shown;

namespace {

class WindowKitTest : public testing_support::ProgramFolderTest {};

// A form with one field of each kind a window asks for.
struct Form {
    // The list is made editable so `setEditText` can put free text into it. The window is shown
    // and made active so that the focus calls in the test take effect.
    Form() {
        list->setEditable(true);
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* field : {static_cast<QWidget*>(amount), static_cast<QWidget*>(list), static_cast<QWidget*>(memo),
                               static_cast<QWidget*>(other)})
            layout->addWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // `window` is declared before the fields, so it exists when the constructor runs. `addWidget`
    // reparents each field into it, so destroying `window` also deletes them.
    QDialog window;
    QLineEdit* amount = new QLineEdit;
    QComboBox* list = new QComboBox;
    QPlainTextEdit* memo = new QPlainTextEdit;
    QLineEdit* other = new QLineEdit;
};

TEST_F(WindowKitTest, RequiredFieldsAskForTheFirstEmptyOneAndPutTheFocusThere) {
    // When `filled` is true, only `name` and the three texts matter; the message, kind, caption,
    // icon and focus are ignored.
    struct Case {
        const char* name;
        QString amount, list, memo;
        bool filled;
        QString message; // the message asked, when not filled
        Shown::Kind kind;
        QString caption;
        ui::Icon icon;
        const char* focus; // "amount", "list", "memo" or "other"
    };
    const QString info = QStringLiteral("提示");
    const Case cases[] = {
        {"all filled", "12", "华联超市", "说明", true, {}, Shown::Kind::Tell, {}, ui::Icon::None, nullptr},
        {"empty amount, plain message",
         "",
         "华联超市",
         "说明",
         false,
         "金额不能为空!",
         Shown::Kind::Message,
         {},
         ui::Icon::None,
         "amount"},
        {"blanks only count as empty",
         "   ",
         "华联超市",
         "说明",
         false,
         "金额不能为空!",
         Shown::Kind::Message,
         {},
         ui::Icon::None,
         "amount"},
        {"empty list, own caption", "12", " ", "说明", false, "请选择商家！", Shown::Kind::Tell, "系统提示",
         ui::Icon::Error, "list"},
        {"empty memo, focus elsewhere", "12", "华联超市", "\n ", false, "请填写说明！", Shown::Kind::Tell, info,
         ui::Icon::Warning, "other"},
        {"first empty one wins",
         "",
         "",
         "",
         false,
         "金额不能为空!",
         Shown::Kind::Message,
         {},
         ui::Icon::None,
         "amount"},
    };
    // A new `Form` per case keeps the texts and focus of one case from leaking into the next.
    // Clearing `dialogs` leaves `shown` holding only this case's messages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        Form form;
        form.amount->setText(c.amount);
        form.list->setEditText(c.list);
        form.memo->setPlainText(c.memo);
        // Focus starts on `other`, so the expected focus shows where `requiredFilled` left it.
        form.other->setFocus();
        // The rules are checked in order and only the first empty field is reported. By the
        // expected cases, `.plain` gives a Message, the others a Tell; an unset caption shows as
        // 提示 and an unset icon as Error. `.focus` sends focus to another widget instead of the
        // empty field.
        const bool filled = ui::requiredFilled(
            {{.field = form.amount, .message = QStringLiteral("金额不能为空!"), .plain = true},
             {.field = form.list, .message = QStringLiteral("请选择商家！"), .caption = QStringLiteral("系统提示")},
             {.field = form.memo,
              .message = QStringLiteral("请填写说明！"),
              .icon = ui::Icon::Warning,
              .focus = form.other}});
        // Texts are written back trimmed even when all are filled. "   " trims to empty, so it
        // counts as missing.
        EXPECT_EQ(filled, c.filled);
        // What is saved is what shows: the blanks around each text are gone from the fields.
        EXPECT_EQ(form.amount->text(), c.amount.trimmed());
        EXPECT_EQ(form.list->currentText(), c.list.trimmed());
        EXPECT_EQ(form.memo->toPlainText(), c.memo.trimmed());
        if (c.filled) {
            EXPECT_TRUE(dialogs->shown.isEmpty());
            continue;
        }
        // Exactly one message, even in the case where all three fields are empty.
        ASSERT_EQ(dialogs->shown.size(), 1);
        const Shown& shown = dialogs->shown.first();
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.text, c.message);
        if (c.kind == Shown::Kind::Tell) {
            EXPECT_EQ(shown.caption, c.caption);
            EXPECT_EQ(shown.icon, c.icon);
        }
        // Focus may land inside a field, such as the inner editor of an editable combo box, so a
        // descendant of the expected widget is accepted too.
        const QHash<QString, QWidget*> fields{
            {"amount", form.amount}, {"list", form.list}, {"memo", form.memo}, {"other", form.other}};
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == fields.value(c.focus) || fields.value(c.focus)->isAncestorOf(focused))
            << (focused ? focused->metaObject()->className() : "no focus");
    }
}

// A grid of five rows with its row menu.
struct GridWithMenu {
    GridWithMenu() {
        for (int row = 0; row < 5; ++row)
            model.appendRow(
                {new QStandardItem(QStringLiteral("行%1").arg(row)), new QStandardItem(QStringLiteral("x"))});
        // Row selection with single selection means that selecting one cell selects its whole row,
        // which is what `isRowSelected` checks below.
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        view.resize(300, 400);
        view.show();
        ui::attachRowMenu(view, menu);
        menu.addAction(QStringLiteral("删除"));
    }
    // Sends the event to the viewport with both a local and a global position, as a real
    // right-click would.
    void rightClick(const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
    }
    // Uses column 1 so the point lies inside a cell of the row and not on its header.
    QPoint middleOfRow(int row) const { return view.visualRect(model.index(row, 1)).center(); }

    // The model is declared before the view, so it outlives the view that shows it.
    QStandardItemModel model;
    QTableView view;
    QMenu menu;
};

TEST_F(WindowKitTest, RowMenuActsOnTheRowThatWasClicked) {
    struct Case {
        const char* name;
        int clickedRow; // -1: below the last row
        int currentAfter;
    };
    // In the below-the-rows case, the click leaves the current row at 1, where it was set before
    // the click.
    const Case cases[] = {{"another row", 3, 3}, {"the current row", 1, 1}, {"below the rows", -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridWithMenu grid;
        grid.view.setCurrentIndex(grid.model.index(1, 0));
        const QPoint at =
            c.clickedRow >= 0 ? grid.middleOfRow(c.clickedRow) : QPoint(10, grid.view.viewport()->height() - 5);
        grid.rightClick(at);
        EXPECT_EQ(grid.view.currentIndex().row(), c.currentAfter);
        EXPECT_TRUE(grid.view.selectionModel()->isRowSelected(c.currentAfter, {}));
        EXPECT_TRUE(grid.menu.isVisible());
        // Hides the shown menu before the next case's grid is built.
        grid.menu.hide();
    }
}

TEST_F(WindowKitTest, SaveFileFlowAppendsTheExtensionAndAsksBeforeReplacingWhatTheDialogDidNotAskAbout) {
    // An empty 月报.pdf is enough for the "existing" cases to find a file under that name.
    QFile existing(path("月报.pdf"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct Case {
        const char* name;
        QString typed;              // empty: the dialog is cancelled
        std::optional<bool> answer; // to "replace it?", when asked
        std::optional<QString> written;
    };
    const Case cases[] = {
        {"extension appended", "新报表", std::nullopt, "新报表.pdf"},
        {"extension kept in any case", "新报表.PDF", std::nullopt, "新报表.PDF"},
        {"existing only with the extension, replaced", "月报", true, "月报.pdf"},
        {"existing only with the extension, kept", "月报", false, std::nullopt},
        {"the dialog asked already", "月报.pdf", std::nullopt, "月报.pdf"},
        {"cancelled", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        if (c.typed.isEmpty())
            dialogs->nextFile(std::nullopt);
        else
            dialogs->nextFile(ui::FileDialogResult{path(c.typed), 1});
        // An answer is queued only for cases where the flow is expected to ask about replacing.
        if (c.answer)
            dialogs->answer({*c.answer});
        ui::FileDialogRequest request;
        request.caption = QStringLiteral("保存为PDF");
        request.filter = QStringLiteral("PDF文件|*.PDF");
        // ".pdf" is added only when the typed name lacks it in any letter case. For example, "月报"
        // becomes "月报.pdf", which exists but was not the name the dialog saw, so the flow asks
        // 确认另存为. "月报.pdf" typed in full is not asked about again.
        const auto file = ui::chooseFileToSave(request, QStringLiteral(".pdf"));
        EXPECT_EQ(file.has_value(), c.written.has_value());
        if (file && c.written) {
            EXPECT_EQ(file->fileName, path(*c.written));
        }
        EXPECT_EQ(dialogs->shown.size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(dialogs->shown.first().caption, QStringLiteral("确认另存为"));
        }
        // Every queued file choice and answer must have been used.
        EXPECT_TRUE(dialogs->exhausted());
    }
}

TEST_F(WindowKitTest, AmountEditTakesOnlyWhatAnAmountHoldsFromKeysAndInputMethods) {
    struct Case {
        const char* name;
        bool allowMinus;
        QString typed;     // typed key by key
        QString committed; // then committed by an input method
        QString shown;
    };
    const Case cases[] = {
        {"digits and point", false, "12.50", {}, "12.50"},
        {"letters and blanks dropped", false, "1a 2", {}, "12"},
        {"minus where allowed", true, "-35.5", {}, "-35.5"},
        {"minus where not allowed", false, "-35", {}, "35"},
        {"Chinese and full-width digits dropped", false, QStringLiteral("1元２"), {}, "1"},
        {"input method keeps the digits only", false, "1", QStringLiteral("２0元"), "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument decides whether a minus sign is accepted.
        ui::AmountEdit edit(nullptr, c.allowMinus);
        edit.show();
        for (const QChar ch : c.typed) {
            // Each character arrives as a key event with its text, as the keyboard or a full-width layout sends it.
            const int key = ch.unicode() < 128 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&edit, &press);
        }
        // A commit of "２0元" keeps only the ASCII "0", so the "1" typed before becomes "10".
        if (!c.committed.isEmpty()) {
            QInputMethodEvent commit;
            commit.setCommitString(c.committed);
            QApplication::sendEvent(&edit, &commit);
        }
        EXPECT_EQ(edit.text(), c.shown);
    }
}

} // namespace

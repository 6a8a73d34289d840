/*
 * Checks the fields a window needs before saving. Every field is trimmed first, then they are
 * checked in the order given, and only the first empty one is reported and focused. Widgets other
 * than line edits, drop-down lists and memos read as empty.
 */
#include "ui/RequiredFields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ui {

namespace {

// Writes the trimmed text back only when it differs: setting a list's text would otherwise stir its signals.
void trim(QWidget& field) {
    const QString trimmed = requiredText(field);
    if (auto* edit = qobject_cast<QLineEdit*>(&field)) {
        if (edit->text() != trimmed)
            edit->setText(trimmed);
    } else if (auto* list = qobject_cast<QComboBox*>(&field)) {
        // A list that cannot be edited keeps its text; only an editable one has text to write
        // back.
        if (list->isEditable() && list->currentText() != trimmed)
            list->setEditText(trimmed);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(&field)) {
        if (memo->toPlainText() != trimmed)
            memo->setPlainText(trimmed);
    }
}

} // namespace

QString requiredText(const QWidget& field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(&field))
        return edit->text().trimmed();
    if (const auto* list = qobject_cast<const QComboBox*>(&field))
        return list->currentText().trimmed();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&field))
        return memo->toPlainText().trimmed();
    return {};
}

bool requiredFilled(std::initializer_list<RequiredField> fields) {
    // All fields are trimmed before any check, so fields after the first empty one are written
    // back too.
    for (const RequiredField& required : fields)
        trim(*required.field);
    for (const RequiredField& required : fields) {
        // A field is empty when only blanks remain: "  " trims to "" and is asked for.
        if (!requiredText(*required.field).isEmpty())
            continue;
        // `plain` picks showMessage; otherwise tell gets the field's caption and icon.
        if (required.plain)
            showMessage(required.message);
        else
            tell(required.message, required.caption, required.icon);
        (required.focus ? required.focus : required.field)->setFocus();
        return false;
    }
    // Also true for an empty list of fields.
    return true;
}

} // namespace ui

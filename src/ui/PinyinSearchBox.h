#pragma once

#include "store/Pinyin.h"
#include "ui/RefillingComboBox.h"

#include <functional>

class QListView;
class QStringListModel;

namespace ui {

// An editable box that finds names (merchants, in every window that has one) as the user types by their
// characters or pinyin: a list under the box offers the names
// the typed text finds by their characters or by pinyin (full or initials), an exact match first, and the
// first is chosen. Up and Down choose in it (Up from the first chooses nothing), Enter or a click takes the
// chosen name; Escape, Tab or leaving the box close it and the typed text stands. Enter with nothing chosen,
// or on the name the box already holds, closes it and goes on with the window's Enter walk, as it does when
// the text finds nothing and no list shows.
class PinyinSearchBox : public RefillingComboBox {
    Q_OBJECT
public:
    explicit PinyinSearchBox(QWidget* parent = nullptr);

    // Where every name the box can offer comes from; read again each time the user starts typing in the box.
    void setNameSource(std::function<QStringList()> source) { source_ = std::move(source); }
    // Every name the source gives now, in Chinese order, narrowed to those that `typed` finds (all when it is
    // empty), an exact match first.
    QStringList namesFound(const QString& typed);

    // The list of matches under the box.
    QListView* matchList() const { return matches_; }
    bool matchesShown() const;
    void showPopup() override;

signals:
    // A name was taken from the list of matches; the box holds it now.
    void matchTaken();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadNames();
    void textEdited(const QString& typed);
    void showMatches(const QStringList& names);
    void hideMatches();
    void choose(int row);
    void take(int row);
    // Keys meant for the list of matches; true when the key goes no further.
    bool matchKey(int key);

    std::function<QStringList()> source_;
    store::PinyinIndex index_;
    bool namesLoaded_ = false;
    QListView* matches_;
    QStringListModel* model_;
};

} // namespace ui

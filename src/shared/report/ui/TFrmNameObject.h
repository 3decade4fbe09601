#pragma once
// "Report Designer" name picker shown when a designer creates an item: a list of the caller's
// names not yet used (the first one preselected) or any other name typed in Edit1. OK refuses a
// blank, malformed or duplicate name with the error box and stays open.
#include "shared/report/Template.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

#include "platform/Translator.h"

namespace orv::report {

class TFrmNameObject : public QDialog {
    Q_OBJECT
public:
    // `t` is the template the item lives in, `self` the new item (skipped in the duplicate check).
    // language: of the designer that opens it (its own language file gives the texts).
    TFrmNameObject(const QStringList &candidates, const Template &t, const Item *self, QWidget *parent = nullptr,
                   int language = 1);
    QString chosenName() const;

    // Shows the picker for a new item and renames it on OK; Cancel keeps the name it had.
    static void pick(Item &item, const QStringList &candidates, const Template &t, QWidget *parent, int language = 1);

private:
    void accept() override;
    QComboBox *cmbopciones_ = nullptr;
    QLineEdit *edit1_ = nullptr;
    const Template &t_;
    const Item *self_;
    Translator lenguaje_;
};

} // namespace orv::report

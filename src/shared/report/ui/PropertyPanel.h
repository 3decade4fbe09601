#pragma once
// The designer's property panel: the form for the selected item (its box, then the rows its kind
// has), for the selected band, or for the page with its bands and groups when nothing is
// selected. Every change goes through the designer, so it can be undone.
#include "shared/report/Template.h"

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;

namespace orv::report {

class ReportDesigner;

class PropertyPanel : public QWidget {
public:
    PropertyPanel(ReportDesigner *d, QWidget *parent);

    // Builds the form for the designer's selection again.
    void rebuild();

private:
    // A choice among the template's codes, each shown by its name in the designer's language.
    using Codes = std::vector<std::pair<QString, QString>>;   // code, language file key

    void itemForm(const Item &it);
    void contentRows(const Item &it);
    void dataRows(const Item &it);
    void textStyleRows(const Item &it);
    void imageRows(const Item &it);
    void shapeRows(const Item &it);
    void barcodeRows(const Item &it);
    void bandForm(int band);
    void pageForm();
    void bandSwitches();
    void groupRows();

    QDoubleSpinBox *number(const char *name, const QString &label, double value, double lo, double hi, std::function<void(double)> apply);
    QLineEdit *text(const char *name, const QString &label, const QString &value, std::function<void(const QString &)> apply);
    QComboBox *choice(const char *name, const QString &label, const QStringList &values, const QString &current, bool editable,
                      std::function<void(const QString &)> apply);
    QCheckBox *flag(const char *name, const QString &label, bool value, std::function<void(bool)> apply);
    QComboBox *coded(const char *name, const QString &label, const Codes &options, const QString &current,
                     std::function<void(const QString &)> apply);
    QString tr_(const char *key, const QString &fallback) const;

    ReportDesigner *d_;
    QWidget *form_ = nullptr;
    QFormLayout *f_ = nullptr;
    bool rebuilding_ = false;
};

} // namespace orv::report

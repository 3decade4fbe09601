#pragma once
// The report layer: templates ("reports/*.rtm"), filled by item name, laid out once into pages,
// painted on a PDF, a printer or the preview.
//
// How a program uses it (link orv_report; windows: orv_report_ui):
//
//   using namespace orv::report;
//   Resolved r = openTemplate("reports/seasonlogin.rtm");   // programs' folder, else built in;
//                                                            // a broken file throws Error
//   Report rep(r.tpl);
//   rep.setText("ppLogin", login);              // names are found ignoring case; absent ones skipped
//   rep.setNow(clock.now());                    // date and time system variables
//   // Rows (listings, label sheets): from a query or from memory, bound to items by field name.
//   rep.setRows(RowSet::fromQuery(query));      // or RowSet::fromRows({"Login", ...}, rows)
//   rep.bindField("ppLogin", "Login");          // a label becomes a data text of that field
//   rep.bindField("ppPrice", "PRECIO", "currency");
//   rep.bindAllBarcodes("BarCode");  rep.bindImageField("Photo", "img");
//   Document doc = rep.render();
//
//   exportPdf(doc, "/tmp/x.pdf");                                  // throws Error
//   PrintOutcome o = printDocument(doc, printerName, "Season login"); // no dialog; see Output.h
//   PreviewDialog(doc, parent).exec();          // ui/PreviewDialog.h: modal preview, prints from there
//   ReportViewer *v = new ReportViewer(parent); v->setDocument(doc);   // embeddable (listings)
//   ReportDesigner d(r.pathToSave, r.tpl, options, parent); d.exec();  // ui/ReportDesigner.h
//
// Layout: page 1 starts with the title band, every page with the page header; rows go through
// group headers and footers (a change of the group field's value), the detail band (in label
// columns across the sheet when it has columns), then the summary; the page footer sits at the
// bottom of every page. With no rows set the detail prints once (a card); with an empty row set,
// never. A band that does not fit goes to the next page; one taller than a page is clipped.
#include "shared/report/Formats.h"
#include "shared/report/Output.h"
#include "shared/report/PageModel.h"
#include "shared/report/RowSet.h"
#include "shared/report/Template.h"

#include <QDateTime>
#include <QLocale>
#include <functional>
#include <optional>

namespace orv::report {

class Report {
public:
    explicit Report(Template t);

    // Each returns false when the template has no such item (or not one of the right kind).
    bool setText(QStringView item, const QString &text);                 // any text item prints `text`
    bool bindField(QStringView item, const QString &field, const QString &format = {});
    int bindAllBarcodes(const QString &field);                           // how many were bound
    bool setBarcodeData(QStringView item, const QString &data);
    bool setImageFile(QStringView item, const QString &path);            // unreadable: the item stays empty
    bool bindImageField(QStringView item, const QString &field);
    bool setFormatter(QStringView item, const QString &name);
    void forEachItem(const std::function<void(Item &, Band &)> &fn);

    void setRows(RowSet rows);                      // without this, one empty record
    void setFormatters(Formatters f) { formatters_ = std::move(f); }
    // Without it, the program's locale when the report is rendered (a language switched while the
    // program runs reaches every report rendered after it).
    void setLocale(const QLocale &l) { locale_ = l; }
    void setNow(const QDateTime &now) { now_ = now; }
    void setTitle(const QString &title) { title_ = title; }

    const Template &tpl() const { return t_; }
    Document render() const;

private:
    Template t_;
    std::optional<RowSet> rows_;
    Formatters formatters_ = Formatters::builtins();
    std::optional<QLocale> locale_;
    QDateTime now_ = QDateTime::currentDateTime();
    QString title_;
};

} // namespace orv::report

#pragma once
// The listings window: the kind chooser and the kind's filter page on the left, the report viewer
// with its toolbar on the right, and "Diseñar", "Vista previa", "Imprimir" and "Ayuda" below. The
// login runs from a short timer once the window shows; a cancelled login ends the program.
#include "platform/Translator.h"
#include "reports/Filters.h"
#include "reports/ListadosData.h"
#include "reports/ListingBuild.h"
#include <QTimer>
#include <functional>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimeEdit;
class QVBoxLayout;
class QToolButton;

namespace orv {
class Database;
class ProgramLogin;
}

namespace orv::report {
class ReportViewer;
}

namespace orv::reports {

class RadioGroup;
class TPBReorderListBox;

class TFrmlistados : public QWidget {
    Q_OBJECT
public:
    explicit TFrmlistados(ProgramLogin &login, QWidget *parent = nullptr);
    ~TFrmlistados() override;

    const Translator &lenguaje() const { return lenguaje_; }

    // The start after the login (TimerLoadTimer); false when the login was cancelled or the
    // database could not be read (the program then ends).
    bool TimerLoadTimer();
    // The page of the kind chosen in the combo.
    void MostrarPestana();
    // "Vista previa" (design = false) or "Diseñar": build, check the right, show.
    void BtnPreviewClick(bool design);

    // What the filter pages hold now.
    Filters currentFilters() const;
    int currentKind() const;
    // The last build (rows and labels), for the viewer and tests.
    const std::optional<BuiltListing> &lastBuild() const { return last_; }
    bool shown() const { return shown_; }
    report::ReportViewer *viewer() const { return Viewer; }

signals:
    void loginCancelled();
    void started();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void applyLanguage();
    QWidget *buildPage(int page);
    QVBoxLayout *buildViewer();
    void dateRange(int page, QWidget *w, QFormLayout *form, QDateEdit *&from, QDateEdit *&to);
    void buildArticleFilters(int page, QWidget *w, QVBoxLayout *v, QFormLayout *form);
    void applyStartState();
    void showStatus(const BuiltListing &b);
    void showZoom();
    void clearViewer();
    void openHelp();
    void tab2OpcionesClick(int item);
    void tab5OpcionesClick(int item);
    void tab6cmbMovimientosChange(int item);
    void articleOpcionesClick(int page, int item);
    void tab9OpcionesClick(int item);
    void turnoChosen();
    QString tr_(const QString &key, const QString &fallback) const { return lenguaje_.str(key, fallback); }

    ProgramLogin &login_;
    Translator lenguaje_;
    std::shared_ptr<Database> db_;
    QString operador_;
    FilterLists lists_;
    std::optional<BuiltListing> last_;
    bool shown_ = false;
    bool loadStarted_ = false;
    QTimer timerLoad_;

    QComboBox *PTImageCombo = nullptr;
    QStackedWidget *Pages = nullptr;
    QHash<int, QWidget *> pageWidgets_;
    QLabel *Label45 = nullptr;
    QDateEdit *Tab0DateTime1 = nullptr;
    QComboBox *Tab0Turno = nullptr;
    QComboBox *Tab0operador = nullptr;
    QTimeEdit *Tab0DateTime2 = nullptr;
    QTimeEdit *Tab0DateTime3 = nullptr;
    RadioGroup *Tab0Opciones = nullptr;
    QComboBox *Tab1operador = nullptr;
    QDateEdit *Tab1DateTime1 = nullptr, *Tab1DateTime2 = nullptr;
    RadioGroup *Tab1Opciones = nullptr;
    QDateEdit *Tab2DateTime1 = nullptr, *Tab2DateTime2 = nullptr;
    RadioGroup *Tab2Opciones = nullptr;
    QListWidget *Tab2CmbPuestos = nullptr;
    TPBReorderListBox *PBReorderListBox = nullptr;
    RadioGroup *Tab3Opciones = nullptr;
    QDateEdit *Tab5DateTime1 = nullptr, *Tab5DateTime2 = nullptr;
    QComboBox *Tab5cmbMovimientos = nullptr;
    RadioGroup *Tab5Opciones = nullptr;
    QComboBox *Tab5CmbCuentas = nullptr;
    QDateEdit *Tab6DateTime1 = nullptr, *Tab6DateTime2 = nullptr;
    QComboBox *Tab6cmbMovimientos = nullptr;
    RadioGroup *Tab6Opciones = nullptr;
    QComboBox *Tab6CmbArts = nullptr, *Tab6CmbFam = nullptr;
    QDateEdit *Tab7DateTime1 = nullptr, *Tab7DateTime2 = nullptr;
    QComboBox *Tab7CmbFormato = nullptr;
    RadioGroup *Tab7Opciones = nullptr;
    QComboBox *Tab7CmbArts = nullptr, *Tab7CmbFam = nullptr;
    QDateEdit *Tab8DateTime1 = nullptr, *Tab8DateTime2 = nullptr;
    QDateEdit *Tab9DateTime1 = nullptr, *Tab9DateTime2 = nullptr;
    QComboBox *Tab9CmbFormato = nullptr;
    RadioGroup *Tab9Opciones = nullptr;
    QComboBox *Tab9aCmbArts = nullptr, *Tab9bCmbArts = nullptr, *Tab9cCmbArts = nullptr;
    QDateEdit *Tab11DateTime1 = nullptr, *Tab11DateTime2 = nullptr;
    RadioGroup *Tab11Opciones = nullptr;
    QDateEdit *Tab12DateTime1 = nullptr, *Tab12DateTime2 = nullptr;
    QComboBox *Tab12CmbOrden = nullptr;

    QWidget *viewerArea_ = nullptr;
    report::ReportViewer *Viewer = nullptr;
    QLabel *status_ = nullptr;
    QToolButton *spbPreviewWhole = nullptr;
    QLineEdit *mskPreviewPercentage = nullptr;
    QLineEdit *mskPreviewPage = nullptr;
    QToolButton *BtnFirst = nullptr, *BtnPrevious = nullptr, *BtnNext = nullptr, *BtnLast = nullptr;
    QPushButton *BtnTemplate = nullptr, *BtnPreview = nullptr, *BtnPrint = nullptr, *btnCancelar = nullptr;
};

} // namespace orv::reports

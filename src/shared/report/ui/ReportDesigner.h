#pragma once
// The template designer ("FrmDesigner"): a lean WYSIWYG window on one template file, configured by
// each caller: the item kinds it may place, the names its picker offers per kind, whether bands
// can be switched on and off, the data fields and formats offered. It shows field names, never
// data. Items are placed by choosing a kind and clicking in a band, moved and resized with the
// mouse, moved with the arrow keys (0.5 mm, Shift 5 mm), deleted with Delete; properties in the
// panel on the right; undo and redo; Ctrl+S saves to the same file; closing with changes asks.
#include "shared/report/Template.h"
#include "platform/Translator.h"

#include <QDialog>
#include <QHash>
#include <QRect>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QListWidget;
class QScrollArea;
class QToolBar;
class QWidget;

namespace orv::report {

class DesignCanvas;
class DesignPalette;
class PropertyPanel;

struct DesignerOptions {
    QString caption = QStringLiteral("Template");
    // Where the window opens; empty: large enough for the tool bar and the page, centred.
    QRect geometry;
    std::vector<ItemKind> palette;                    // kinds this caller may place
    std::map<ItemKind, QStringList> namesOffered;     // the picker's names per kind
    bool editBands = false;                           // title, headers, footers, summary on or off
    QStringList fields;                               // data fields offered for data items
    QStringList formats;                              // formats offered
    // Runs for every new item; the default shows TFrmNameObject when the kind has names offered.
    std::function<void(Item &, const Template &, QWidget *)> onItemCreated;
    int language = 1;
    // The texts the printing program translates (translateTexts with this prefix): the designer
    // shows them as they will print, and saves them as the template held them, so the file stays
    // the same for every language.
    const Translator *printTexts = nullptr;
    QString printTextsPrefix;
};

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(QString pathToSave, Template initial, DesignerOptions options, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    const Template &model() const { return t_; }
    bool isModified() const { return modified_; }
    QString selectedName() const;
    bool save();                          // false (and an error box) when the file cannot be written
    void undo();
    void redo();
    // Groups (listings): a new innermost group on `field` with its header and footer bands (its
    // name, or empty when refused); removing takes its bands with it. Both can be undone.
    QString addGroup(const QString &field);
    bool removeGroup(const QString &name);
    // Asks for a picture file and embeds it in the selected image item.
    void choosePicture();
    DesignCanvas *canvas() const { return canvas_; }
    // What the template binds that does not exist (fields and formats offered), as listed below
    // the canvas; clicking one selects its item.
    QList<TemplateProblem> problems() const;
    QAction *paletteAction(ItemKind k) const;

    // Used by the canvas.
    void select(int band, int item);
    void addItem(ItemKind kind, int band, QPointF mmInBand);
    void changeItem(const std::function<void(Item &)> &fn, bool snapshot = true);
    void changeModel(const std::function<void(Template &)> &fn, bool snapshot = true);
    void snapshot();                      // before a mouse drag
    int selectedBand() const { return selBand_; }
    int selectedItem() const { return selItem_; }
    std::optional<ItemKind> armedKind() const;
    void disarm();
    // A band as the designer names it to the operator: its kind in the active language, then its
    // group and its columns.
    QString bandCaption(const Band &band) const;
    const DesignerOptions &options() const { return opt_; }
    const Translator &translator() const { return lenguaje_; }
    // The designer's text for `key` in its language, `fallback` where the language file lacks it.
    QString translated(const char *key, const QString &fallback) const;

    void reject() override;               // asks before closing with changes

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void hideEvent(QHideEvent *e) override;   // keeps the window's place and zoom for next time

private:
    void rebuildPanel();
    void modelChanged();
    void refreshProblems();
    QToolBar *buildToolBar();
    QWidget *buildProblemsBox();
    void placeWindow(QWidget *parent, int barWidth, int barHeight, int pageMinimum);

    // A template as saved: each text shown translated back to what the file held.
    Template asStored(Template t) const;

    QString path_;
    Template t_;
    QHash<QString, QString> storedText_;   // a text as shown -> as the file holds it
    DesignerOptions opt_;
    std::vector<Template> undo_, redo_;
    bool modified_ = false;
    int selBand_ = -1, selItem_ = -1;
    DesignCanvas *canvas_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    PropertyPanel *panel_ = nullptr;
    DesignPalette *palette_ = nullptr;
    QScrollArea *panelScroll_ = nullptr;
    QWidget *problemsBox_ = nullptr;
    QListWidget *problems_ = nullptr;
    Translator lenguaje_;
};

} // namespace orv::report

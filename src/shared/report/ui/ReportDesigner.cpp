/*
 * Edits a report template in a modal dialog. The dialog holds the only working copy, t_: the
 * canvas, the palette and the property panel read it through the designer and change it only
 * through changeModel or changeItem. Those take an undo snapshot, apply the change and call
 * modelChanged, which marks the template modified, redraws the canvas and checks the template for
 * problems again. The selection is a band index and an item index, with -1 for none; select()
 * stores them and rebuilds the property panel on the next turn of the event loop. When print texts
 * are given, fixed texts are shown translated and storedText_ maps them back on save, while the
 * window's place and zoom are kept in an INI file between runs.
 */
#include "shared/report/ui/ReportDesigner.h"

#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/report/Report.h"
#include "shared/report/ui/DesignCanvas.h"
#include "shared/report/ui/DesignPalette.h"
#include "shared/report/ui/PropertyPanel.h"
#include "shared/report/ui/TFrmNameObject.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScreen>
#include <QGuiApplication>
#include <QSplitter>
#include <QToolBar>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace orv::report {

namespace {

// Undo keeps at most 50 earlier templates; the oldest is dropped first.
constexpr size_t UndoLevels = 50;
const QString SettingsSection = QStringLiteral("Designer");

// The INI file that holds the window's place and zoom between runs.
QString settingsFile() { return ProgramPaths::resolve(QStringLiteral("database/RBuilder.ini")); }

} // namespace

ReportDesigner::ReportDesigner(QString pathToSave, Template initial, DesignerOptions options, QWidget *parent)
    : QDialog(parent), path_(std::move(pathToSave)), t_(std::move(initial)), opt_(std::move(options)),
      lenguaje_(QStringLiteral("FrmDesigner"))
{
    setObjectName(QStringLiteral("FrmDesigner"));
    if (opt_.printTexts) {
        // The translation works on a copy, so each shown item can be compared with its original at
        // the same band and item index.
        Template shown = t_;
        translateTexts(shown, *opt_.printTexts, opt_.printTextsPrefix);
        for (size_t b = 0; b < shown.bands.size(); ++b)
            for (size_t i = 0; i < shown.bands[b].items.size(); ++i) {
                const Item &was = t_.bands[b].items[i];
                const Item &is = shown.bands[b].items[i];
                // Only texts and formats that translation actually changed are recorded, as shown
                // text mapped to stored text; asStored uses this map on save.
                if (is.text != was.text)
                    storedText_.insert(is.text, was.text);
                if (is.format != was.format)
                    storedText_.insert(is.format, was.format);
            }
        t_ = std::move(shown);
    }
    setModal(true);
    setWindowTitle(opt_.caption);
    setSizeGripEnabled(true);
    // With no handler from the caller, a new item is offered the names listed for its kind, and
    // kinds without a list keep their generated name.
    if (!opt_.onItemCreated)
        opt_.onItemCreated = [this](Item &it, const Template &t, QWidget *parent) {
            auto names = opt_.namesOffered.find(it.kind);
            if (names != opt_.namesOffered.end())
                TFrmNameObject::pick(it, names->second, t, parent, opt_.language);
        };

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    QToolBar *bar = buildToolBar();
    lay->addWidget(bar);
    palette_ = new DesignPalette(opt_.palette, this);
    auto *centro = new QHBoxLayout;
    centro->setSpacing(2);
    centro->addWidget(palette_);
    auto *split = new QSplitter(this);
    centro->addWidget(split, 1);
    lay->addLayout(centro, 1);
    scroll_ = new QScrollArea(split);
    canvas_ = new DesignCanvas(this);
    scroll_->setWidget(canvas_);
    // The canvas keeps its own size, set from its minimum size after each change, and the scroll
    // area scrolls over it.
    scroll_->setWidgetResizable(false);
    panelScroll_ = new QScrollArea(split);
    panel_ = new PropertyPanel(this, panelScroll_);
    panelScroll_->setWidgetResizable(true);
    panelScroll_->setWidget(panel_);
    // The properties fit the panel's width: its fields narrow rather than run off to the right.
    panelScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroll_->setMinimumWidth(320);
    split->addWidget(scroll_);
    split->addWidget(panelScroll_);
    // Extra width goes to the page; the properties keep their width, and neither side can be
    // collapsed.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setCollapsible(0, false);
    split->setCollapsible(1, false);
    lay->addWidget(buildProblemsBox());

    lenguaje_.setLanguage(opt_.language);
    // Applied once every widget exists; the caption is set again afterwards so the caller's
    // caption is what shows.
    lenguaje_.apply(this);
    if (auto *heading = findChild<QLabel *>(QStringLiteral("LblTemplateProblems")))
        heading->setText(problemsHeading(&lenguaje_));
    setWindowTitle(opt_.caption);
    canvas_->refresh();
    canvas_->resize(canvas_->minimumSize());
    rebuildPanel();
    refreshProblems();
    // The designer's own settings of the last run: zoom and place.
    auto *zoom = bar->findChild<QComboBox *>(QStringLiteral("CmbZoom"));
    // The saved zoom is looked up among the box's percentages; a value not in the list, such as
    // 120, leaves 100 %.
    const int zoomGuardado = zoom->findData(IniFile(settingsFile()).readInt(SettingsSection, QStringLiteral("Zoom"), 100));
    if (zoomGuardado >= 0)
        zoom->setCurrentIndex(zoomGuardado);
    placeWindow(parent, bar->sizeHint().width(), bar->sizeHint().height(), canvas_->minimumWidth());
    // The page gets the room the properties do not need.
    split->setSizes({std::max(1, width() - palette_->sizeHint().width() - panelScroll_->minimumWidth()), panelScroll_->minimumWidth()});
    // Problems found at opening are also logged, one line each, with the template's path.
    for (const TemplateProblem &p : problems())
        qWarning("template %s: %s", qUtf8Printable(path_), qUtf8Printable(problemLogText(p)));
}

QToolBar *ReportDesigner::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action gets an object name for the language file, a shortcut and its slot.
    auto action = [&](const char *name, const QString &text, const QKeySequence &key, auto slot) {
        auto *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action("ActSave", QStringLiteral("&Guardar"), QKeySequence::Save, [this] { save(); });
    action("ActUndo", QStringLiteral("&Deshacer"), QKeySequence::Undo, [this] { undo(); });
    action("ActRedo", QStringLiteral("&Rehacer"), QKeySequence::Redo, [this] { redo(); });
    bar->addSeparator();
    auto *zoom = new QComboBox(bar);
    zoom->setObjectName(QStringLiteral("CmbZoom"));
    for (int z : {50, 75, 100, 150, 200, 300, 400})
        zoom->addItem(QStringLiteral("%1 %").arg(z), z);
    // Index 2 is 100 %.
    zoom->setCurrentIndex(2);
    bar->addWidget(zoom);
    connect(zoom, &QComboBox::currentIndexChanged, this, [this, zoom] {
        // The canvas scale follows the percentage: 200 % makes k 7.56, twice its value at 100 %.
        canvas_->k = 3.78 * zoom->currentData().toInt() / 100.0;
        canvas_->refresh();
    });
    return bar;
}

// Below the canvas: what the template binds that does not exist (hidden while nothing); a click
// on one selects its item.
QWidget *ReportDesigner::buildProblemsBox()
{
    problemsBox_ = new QWidget(this);
    problemsBox_->setObjectName(QStringLiteral("ProblemsBox"));
    auto *pl = new QVBoxLayout(problemsBox_);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(1);
    auto *heading = new QLabel(problemsHeading(&lenguaje_), problemsBox_);
    heading->setObjectName(QStringLiteral("LblTemplateProblems"));
    heading->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    pl->addWidget(heading);
    problems_ = new QListWidget(problemsBox_);
    problems_->setObjectName(QStringLiteral("TemplateProblems"));
    problems_->setMaximumHeight(90);
    pl->addWidget(problems_);
    connect(problems_, &QListWidget::itemClicked, this, [this](QListWidgetItem *entry) {
        // Each entry carries its item's name; the first item with that name, ignoring case, is
        // selected, and a name with no item does nothing.
        const QString name = entry->data(Qt::UserRole).toString();
        for (int b = 0; b < int(t_.bands.size()); ++b)
            for (int i = 0; i < int(t_.bands[size_t(b)].items.size()); ++i)
                if (t_.bands[size_t(b)].items[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) {
                    select(b, i);
                    return;
                }
    });
    return problemsBox_;
}

// The caller's place, else the last run's when it is still on a screen, else large enough for the
// tool bar and the page beside the properties, centred within the screen.
void ReportDesigner::placeWindow(QWidget *parent, int barWidth, int barHeight, int pageMinimum)
{
    const IniFile ajustes(settingsFile());
    const QRect guardada(ajustes.readInt(SettingsSection, QStringLiteral("Left"), 0), ajustes.readInt(SettingsSection, QStringLiteral("Top"), 0),
                         ajustes.readInt(SettingsSection, QStringLiteral("Width"), 0),
                         ajustes.readInt(SettingsSection, QStringLiteral("Height"), 0));
    QScreen *pantalla = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // A geometry from the caller always wins over the saved one.
    if (opt_.geometry.isValid()) {
        setGeometry(opt_.geometry);
        return;
    }
    // The saved place is used only when it is at least 300 x 200 and still overlaps the screens'
    // available area.
    if (guardada.width() >= 300 && guardada.height() >= 200 && pantalla && pantalla->availableVirtualGeometry().intersects(guardada)) {
        setGeometry(guardada);
        return;
    }
    // The default width fits whichever is wider: the tool bar, or the palette, the page's minimum
    // and the properties side by side. The height is at least 560.
    const int ancho = std::max(barWidth + 16, palette_->sizeHint().width() + pageMinimum + panelScroll_->minimumWidth() + 52);
    const int alto = std::max({560, palette_->sizeHint().height() + barHeight + 48, barHeight + canvas_->minimumHeight() + 48});
    QSize t(ancho, alto);
    // Without any screen the size is fitted to a 1280 x 800 area.
    QRect zona(0, 0, 1280, 800);
    if (pantalla)
        zona = pantalla->availableGeometry();
    // The window takes at most 94 % of the available area in each direction and is centred in it.
    t = t.boundedTo(zona.size() * 0.94);
    resize(t);
    move(zona.center() - QPoint(t.width() / 2, t.height() / 2));
}

QList<TemplateProblem> ReportDesigner::problems() const
{
    // Designers that offer no formats of their own still know the built-in ones.
    const QStringList formats = opt_.formats.isEmpty() ? Formatters::builtins().names() : opt_.formats;
    // A designer without a field list passes none at all rather than an empty list.
    return checkTemplate(t_, opt_.fields.isEmpty() ? nullptr : &opt_.fields, formats);
}

void ReportDesigner::refreshProblems()
{
    const QList<TemplateProblem> found = problems();
    problems_->clear();
    for (const TemplateProblem &p : found) {
        auto *entry = new QListWidgetItem(problemText(p, &lenguaje_), problems_);
        // The item's name is stored with the entry so a click can find and select it.
        entry->setData(Qt::UserRole, p.item);
    }
    // The whole box, heading included, is hidden while there are no problems.
    problemsBox_->setVisible(!found.isEmpty());
}

ReportDesigner::~ReportDesigner() = default;

QString ReportDesigner::translated(const char *key, const QString &fallback) const
{
    return lenguaje_.str(QLatin1String(key), fallback);
}

QString ReportDesigner::bandCaption(const Band &band) const
{
    QString kind;
    switch (band.kind) {
    case BandKind::Title: kind = translated("BandaTitulo", QStringLiteral("Título")); break;
    case BandKind::PageHeader: kind = translated("BandaCabecera", QStringLiteral("Cabecera de página")); break;
    case BandKind::GroupHeader: kind = translated("BandaCabGrupo", QStringLiteral("Cabecera de grupo")); break;
    case BandKind::Detail: kind = translated("BandaDetalle", QStringLiteral("Detalle")); break;
    case BandKind::GroupFooter: kind = translated("BandaPieGrupo", QStringLiteral("Pie de grupo")); break;
    case BandKind::Summary: kind = translated("BandaResumen", QStringLiteral("Resumen")); break;
    case BandKind::PageFooter: kind = translated("BandaPie", QStringLiteral("Pie de página")); break;
    }
    // For example, a detail band with 3 columns 70 mm wide reads "Detalle  (3 x 70 mm)"; a group
    // band adds its group's name after the kind.
    QString caption = kind + (band.group.isEmpty() ? QString() : u' ' + band.group);
    if (band.columns > 1)
        caption += QStringLiteral("  (%1 x %2 mm)").arg(band.columns).arg(band.columnWidth);
    return caption;
}

QAction *ReportDesigner::paletteAction(ItemKind k) const { return palette_->action(k); }

std::optional<ItemKind> ReportDesigner::armedKind() const { return palette_->armedKind(); }

void ReportDesigner::disarm() { palette_->disarm(); }

QString ReportDesigner::selectedName() const
{
    if (selBand_ < 0 || selItem_ < 0)
        return {};
    return t_.bands[size_t(selBand_)].items[size_t(selItem_)].name;
}

void ReportDesigner::snapshot()
{
    // The template as it was before the change is kept; any new change empties redo.
    undo_.push_back(t_);
    if (undo_.size() > UndoLevels)
        undo_.erase(undo_.begin());
    redo_.clear();
}

void ReportDesigner::modelChanged()
{
    modified_ = true;
    canvas_->refresh();
    // Since the scroll area does not resize the canvas, it is resized here to the minimum size the
    // new model needs.
    canvas_->resize(canvas_->minimumSize());
    refreshProblems();
}

void ReportDesigner::changeModel(const std::function<void(Template &)> &fn, bool withSnapshot)
{
    if (withSnapshot)
        snapshot();
    fn(t_);
    modelChanged();
}

void ReportDesigner::changeItem(const std::function<void(Item &)> &fn, bool withSnapshot)
{
    // With no item selected nothing changes and no undo step is taken.
    if (selBand_ < 0 || selItem_ < 0)
        return;
    changeModel([&](Template &t) { fn(t.bands[size_t(selBand_)].items[size_t(selItem_)]); }, withSnapshot);
}

void ReportDesigner::select(int band, int item)
{
    selBand_ = band;
    selItem_ = item;
    // Only repaints the canvas to show the new selection.
    canvas_->update();
    // The panel may be the sender of this change: rebuild it once control returns to the loop.
    QTimer::singleShot(0, this, &ReportDesigner::rebuildPanel);
}

void ReportDesigner::addItem(ItemKind kind, int band, QPointF mm)
{
    // The snapshot comes first, so one undo removes the new item together with any name the picker
    // gave it.
    snapshot();
    Item it;
    it.kind = kind;
    it.name = t_.freeName(kind);
    const QSizeF s = defaultItemSize(kind);
    // The position is snapped and never negative; the size is the kind's default.
    it.box = QRectF(snapMm(std::max(0.0, mm.x())), snapMm(std::max(0.0, mm.y())), s.width(), s.height());
    if (kind == ItemKind::Label || kind == ItemKind::Memo)
        it.text = it.name;
    if (kind == ItemKind::SysVar)
        it.var = QStringLiteral("page");
    if (kind == ItemKind::Variable)
        it.function = QStringLiteral("value");   // the row's value until a total is chosen
    Band &b = t_.bands[size_t(band)];
    b.items.push_back(it);
    // The palette's armed kind is cleared, so the next click on the canvas selects rather than
    // places.
    disarm();
    // The picker sees the template with the new item in it, so its own name never counts as taken.
    Item &placed = b.items.back();
    const QString before = placed.name;
    opt_.onItemCreated(placed, t_, this);
    // A name from the picker that another item already uses is replaced by the generated one.
    if (!t_.nameIsFree(placed.name, &placed))
        placed.name = before;
    if ((kind == ItemKind::Label || kind == ItemKind::Memo) && placed.text == before)
        placed.text = placed.name;   // a new label shows its name until its text is set
    // Redraw and problem check run after the picker, so they see the item's final name.
    modelChanged();
    select(band, int(b.items.size()) - 1);
}

bool ReportDesigner::save()
{
    // Pictures still linked by path go inside the file, so the template works wherever it is copied.
    Template shown = t_;
    shown.embedLinkedPictures();
    try {
        // asStored works on the copy with embedded pictures and gives back the original texts, so
        // the file never holds the shown translations. A failure leaves the designer modified and
        // open.
        asStored(shown).save(path_);
    } catch (const Error &e) {
        MessageBox::error(this, e.text(), translated("Atencion", QStringLiteral("Atención")));
        return false;
    }
    // When embedding changed something, the designer takes over the embedded copy and reselects,
    // so the image rows show the embedded state.
    if (!(shown.bands == t_.bands)) {
        t_ = std::move(shown);
        canvas_->refresh();
        select(selBand_, selItem_);
    }
    modified_ = false;
    return true;
}

Template ReportDesigner::asStored(Template t) const
{
    // With no translated texts there is nothing to map back.
    if (storedText_.isEmpty())
        return t;
    for (Band &band : t.bands)
        for (Item &it : band.items) {
            // Label and memo texts and system variable formats are mapped back; a text the map
            // does not hold, or one the user has since changed, stays as it is.
            if (it.kind == ItemKind::Label || it.kind == ItemKind::Memo)
                it.text = storedText_.value(it.text, it.text);
            else if (it.kind == ItemKind::SysVar)
                it.format = storedText_.value(it.format, it.format);
        }
    return t;
}

void ReportDesigner::choosePicture()
{
    if (selBand_ < 0 || selItem_ < 0)
        return;
    QString path;
    {
        // The pictures folder, its files by name: the columns of the detailed view (sizes, kinds,
        // dates) tell nothing here and crowd a small window.
        QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // Without a pictures folder the chooser opens in the home folder.
        if (start.isEmpty() || !QFileInfo(start).isDir())
            start = QDir::homePath();
        QFileDialog dlg(this, translated("Imagen", QStringLiteral("Imagen")), start, QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif"));
        dlg.setObjectName(QStringLiteral("PictureChooser"));
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setViewMode(QFileDialog::List);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            path = dlg.selectedFiles().constFirst();
    }
    if (path.isEmpty())
        return;
    QString why;
    // Empty bytes mean the picture could not be read; why may hold the reason.
    const QByteArray bytes = pictureBytes(path, &why);
    if (bytes.isEmpty()) {
        MessageBox::error(this, translated("ImagenIlegible", QStringLiteral("No se puede leer la imagen")) + u'\n' + path
                                    + (why.isEmpty() ? QString() : u'\n' + why),
                          translated("Atencion", QStringLiteral("Atención")));
        return;
    }
    // The picture is embedded and any old path dropped, in one undoable change.
    changeItem([&](Item &i) { i.data = bytes; i.file.clear(); });
    // Reselecting rebuilds the image rows with the new size.
    select(selBand_, selItem_);
}

QString ReportDesigner::addGroup(const QString &field)
{
    const QString f = field.trimmed();
    // An empty field, after trimming, adds nothing and returns an empty name.
    if (f.isEmpty()) {
        MessageBox::show(this, translated("GrupoSinCampo", QStringLiteral("Elija el campo del grupo.")),
                         translated("Atencion", QStringLiteral("Atención")), MessageBox::Icon::Error);
        return {};
    }
    QString name;
    // The group and its header text are one change, so one undo removes both. The header item
    // relies on t.addGroup having created the group's header band.
    changeModel([&](Template &t) {
        name = t.addGroup(f);
        // The header shows the value the group breaks on, when this designer may place data texts.
        if (std::find(opt_.palette.begin(), opt_.palette.end(), ItemKind::DataText) != opt_.palette.end()) {
            Item it;
            it.kind = ItemKind::DataText;
            it.name = t.freeName(ItemKind::DataText);
            it.field = f;
            it.bold = true;
            // A bold data text, 60 x 6 mm, 1 mm below the top of the header band.
            it.box = QRectF(0, 1, 60, 6);
            t.band(BandKind::GroupHeader, name)->items.push_back(it);
        }
    });
    // Back to the page form, whose group list now shows the new group.
    select(-1, -1);
    return name;
}

bool ReportDesigner::removeGroup(const QString &name)
{
    // An unknown name returns false without taking an undo step.
    if (std::none_of(t_.groups.begin(), t_.groups.end(), [&](const Group &g) { return g.name.compare(name, Qt::CaseInsensitive) == 0; }))
        return false;
    changeModel([&](Template &t) { t.removeGroup(name); });
    // Removing the group's bands can shift band indexes, so the selection is dropped.
    selBand_ = selItem_ = -1;
    select(-1, -1);
    return true;
}

void ReportDesigner::undo()
{
    if (undo_.empty())
        return;
    // The current template goes to redo; the selection is dropped because its indexes may not
    // exist in the restored template. The template counts as modified even when it returns to its
    // saved state.
    redo_.push_back(t_);
    t_ = undo_.back();
    undo_.pop_back();
    selBand_ = selItem_ = -1;
    modelChanged();
    select(-1, -1);
}

void ReportDesigner::redo()
{
    if (redo_.empty())
        return;
    // The reverse of undo: the current template goes back on the undo stack.
    undo_.push_back(t_);
    t_ = redo_.back();
    redo_.pop_back();
    selBand_ = selItem_ = -1;
    modelChanged();
    select(-1, -1);
}

void ReportDesigner::reject()
{
    if (modified_) {
        const auto a = MessageBox::show(this, translated("GuardarCambios", QStringLiteral("¿Guardar los cambios de la plantilla?")),
                                        translated("Atencion", QStringLiteral("Atención")), MessageBox::Icon::Question, MessageBox::Buttons::YesNo);
        // Answering No closes without saving; an unmodified template closes without asking.
        if (a == MessageBox::Answer::Yes && !save())
            return;   // not saved: the designer stays open with its changes
    }
    QDialog::reject();
}

void ReportDesigner::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    IniFile ajustes(settingsFile());
    // All writes go out in the single save at the end.
    ajustes.setAutoSave(false);
    const QRect g = geometry();
    ajustes.writeInt(SettingsSection, QStringLiteral("Left"), g.x());
    ajustes.writeInt(SettingsSection, QStringLiteral("Top"), g.y());
    ajustes.writeInt(SettingsSection, QStringLiteral("Width"), g.width());
    ajustes.writeInt(SettingsSection, QStringLiteral("Height"), g.height());
    if (auto *zoom = findChild<QComboBox *>(QStringLiteral("CmbZoom")))
        ajustes.writeInt(SettingsSection, QStringLiteral("Zoom"), zoom->currentData().toInt());
    ajustes.save();   // a folder that cannot be written only loses the settings
}

void ReportDesigner::keyPressEvent(QKeyEvent *e)
{
    // Enter must not close the designer; Esc closes through reject(), which asks.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    // Every other key goes to QDialog, which sends Esc to reject().
    QDialog::keyPressEvent(e);
}

// The target of the deferred call in select().
void ReportDesigner::rebuildPanel() { panel_->rebuild(); }

} // namespace orv::report

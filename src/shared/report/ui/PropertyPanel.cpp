/*
 * Builds the property form for whatever the designer has selected: an item, a band, or the page
 * when no band is selected. rebuild() reads the selection from the designer, discards the previous
 * form widget and calls itemForm, bandForm or pageForm. Those assemble their rows through five
 * helpers (number, text, choice, flag, coded). Each helper creates an editor, gives it an object
 * name and its starting value, and only then connects its commit signal to a callback. The
 * callback passes the new value to the designer's changeItem or changeModel, so the panel keeps no
 * template of its own. Captions come through tr_, which asks the designer's translator and falls
 * back to the text given in place.
 */
#include "shared/report/ui/PropertyPanel.h"

#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/report/Formats.h"
#include "shared/report/ui/DesignPalette.h"
#include "shared/report/ui/ReportDesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace orv::report {

// The outer form layout only holds the current "Form" widget; rebuild() adds a fresh one each time
// and the discarded one leaves the layout when it is deleted.
PropertyPanel::PropertyPanel(ReportDesigner *d, QWidget *parent) : QWidget(parent), d_(d)
{
    setObjectName(QStringLiteral("Properties"));
    new QFormLayout(this);
}

// Every caption and choice name goes through the designer's language file; when the key is missing
// there, the fallback text given in place is shown.
QString PropertyPanel::tr_(const char *key, const QString &fallback) const { return d_->translated(key, fallback); }

void PropertyPanel::rebuild()
{
    // A nested call while a form is still being filled returns at once, so one build never swaps
    // out the form another build is adding rows to.
    if (rebuilding_)
        return;
    rebuilding_ = true;
    // Replace the whole form: the old widgets go once their signals have returned.
    if (QWidget *old = findChild<QWidget *>(QStringLiteral("Form"), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
        // Clearing the name makes the next findChild for "Form" skip this widget, even though it
        // stays alive until its deferred deletion runs.
        old->setObjectName(QString());
    }
    form_ = new QWidget(this);
    form_->setObjectName(QStringLiteral("Form"));
    static_cast<QFormLayout *>(layout())->addRow(form_);
    f_ = new QFormLayout(form_);
    // Editors stretch to the panel's width, so long names narrow with the panel instead of
    // widening it.
    f_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const int band = d_->selectedBand(), item = d_->selectedItem();
    // An item index only counts with a band: band -1 with any item index falls through to the page
    // form.
    if (band >= 0 && item >= 0) {
        // The form reads from this copy of the selected item; every edit still goes back through
        // the designer.
        const Item it = d_->model().bands[size_t(band)].items[size_t(item)];
        itemForm(it);
    }
    else if (band >= 0)
        bandForm(band);
    else
        pageForm();
    rebuilding_ = false;
}

QDoubleSpinBox *PropertyPanel::number(const char *name, const QString &label, double value, double lo, double hi,
                                      std::function<void(double)> apply)
{
    // The form widget owns every editor, so they all go together with the form on the next
    // rebuild.
    auto *s = new QDoubleSpinBox(form_);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    // One decimal and steps of 0.5: a stored 12.34 shows as 12.3, and the arrows move it to 12.8
    // or 11.8. Values outside lo..hi are clamped by the spin box.
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setValue(value);
    // Without keyboard tracking, typing 12.5 emits one valueChanged when editing ends rather than
    // one per keystroke, so apply runs once for the final value.
    s->setKeyboardTracking(false);
    // Connected after setValue, so filling in the starting value never calls apply.
    connect(s, &QDoubleSpinBox::valueChanged, this, std::move(apply));
    f_->addRow(label, s);
    return s;
}

QLineEdit *PropertyPanel::text(const char *name, const QString &label, const QString &value, std::function<void(const QString &)> apply)
{
    auto *e = new QLineEdit(value, form_);
    e->setObjectName(QLatin1String(name));
    // The value is applied only when editing finishes (Enter or loss of focus), and as typed: any
    // trimming is up to the callback.
    connect(e, &QLineEdit::editingFinished, this, [e, apply] { apply(e->text()); });
    f_->addRow(label, e);
    return e;
}

QComboBox *PropertyPanel::choice(const char *name, const QString &label, const QStringList &values, const QString &current,
                                 bool editable, std::function<void(const QString &)> apply)
{
    auto *c = new QComboBox(form_);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    c->addItems(values);
    // A current value that the list lacks, such as a field the designer no longer offers, is
    // appended so the box can still show it instead of falling back to the first entry.
    if (!values.contains(current))
        c->addItem(current);
    c->setCurrentText(current);
    // An editable box commits when its line edit finishes editing, so half-typed names are never
    // applied; a fixed list commits on every change of selection.
    if (editable)
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, [c, apply] { apply(c->currentText()); });
    else
        connect(c, &QComboBox::currentTextChanged, this, std::move(apply));
    f_->addRow(label, c);
    return c;
}

QCheckBox *PropertyPanel::flag(const char *name, const QString &label, bool value, std::function<void(bool)> apply)
{
    // The checkbox carries its own caption, which is why its form row gets an empty label.
    auto *c = new QCheckBox(label, form_);
    c->setObjectName(QLatin1String(name));
    c->setChecked(value);
    connect(c, &QCheckBox::toggled, this, std::move(apply));
    f_->addRow(QString(), c);
    return c;
}

// A code this designer does not name (a hand-edited template) is shown as written.
QComboBox *PropertyPanel::coded(const char *name, const QString &label, const Codes &options, const QString &current,
                                std::function<void(const QString &)> apply)
{
    auto *c = new QComboBox(form_);
    c->setObjectName(QLatin1String(name));
    for (const auto &[code, key] : options)
        c->addItem(tr_(key.toLatin1().constData(), code), code);
    if (c->findData(current) < 0)
        c->addItem(current, current);
    c->setCurrentIndex(c->findData(current));
    // Connected after the current index is set, so building the form never applies a value.
    connect(c, &QComboBox::currentIndexChanged, this, [c, apply] { apply(c->currentData().toString()); });
    f_->addRow(label, c);
    return c;
}

void PropertyPanel::itemForm(const Item &it)
{
    // The kind as its palette button names it, in the designer's language.
    auto *kind = new QLabel(d_->translator().text(QStringLiteral("Captions"), paletteActionName(it.kind) + QStringLiteral(".Caption"),
                                           kindCaption(it.kind)).remove(u'&'), form_);
    kind->setObjectName(QStringLiteral("LblKind"));
    f_->addRow(tr_("Tipo", QStringLiteral("Tipo")), kind);
    text("EdName", tr_("Nombre", QStringLiteral("Nombre")), it.name, [this](const QString &v) {
        // The name is compared and stored trimmed; committing it unchanged does nothing, so no
        // undo step is taken.
        const QString name = v.trimmed();
        if (name == d_->selectedName())
            return;
        // The item is looked up from the designer's current selection at commit time, not from the
        // form's copy.
        const Item &cur = d_->model().bands[size_t(d_->selectedBand())].items[size_t(d_->selectedItem())];
        if (!d_->model().nameIsFree(name, &cur)) {
            MessageBox::show(d_, tr_("NombreNoValido", QStringLiteral("Nombre de objeto no es válido.\rIntroduzca un nombre válido")),
                             tr_("Atencion", QStringLiteral("Atención")), MessageBox::Icon::Error);
            // Reselecting the same item rebuilds the panel on the next turn of the event loop, so
            // the box shows the stored name again instead of the rejected one.
            d_->select(d_->selectedBand(), d_->selectedItem());
            return;
        }
        d_->changeItem([&](Item &i) { i.name = name; });
    });
    // X may go as far as 500 mm to the left of the band while Y starts at 0. moveLeft and moveTop
    // keep the size; setWidth and setHeight keep the top-left corner.
    number("EdX", QStringLiteral("X (mm)"), it.box.x(), -500, 2000, [this](double v) { d_->changeItem([v](Item &i) { i.box.moveLeft(v); }); });
    number("EdY", QStringLiteral("Y (mm)"), it.box.y(), 0, 2000, [this](double v) { d_->changeItem([v](Item &i) { i.box.moveTop(v); }); });
    number("EdW", tr_("Ancho", QStringLiteral("Ancho (mm)")), it.box.width(), 0.5, 2000, [this](double v) { d_->changeItem([v](Item &i) { i.box.setWidth(v); }); });
    number("EdH", tr_("Alto", QStringLiteral("Alto (mm)")), it.box.height(), 0.5, 2000, [this](double v) { d_->changeItem([v](Item &i) { i.box.setHeight(v); }); });
    contentRows(it);
    dataRows(it);
    if (isTextKind(it.kind))
        textStyleRows(it);
    if (isTextKind(it.kind) || it.kind == ItemKind::Image)
        coded("CmbBorder", tr_("Marco", QStringLiteral("Marco")),
              {{QString(), "MarcoNinguno"}, {"all", "MarcoTodo"}, {"b", "MarcoAbajo"}, {"t", "MarcoArriba"},
               {"tb", "MarcoArribaAbajo"}, {"lr", "MarcoLados"}},
              it.border, [this](const QString &v) { d_->changeItem([v](Item &i) { i.border = v; }); });
    if (it.kind == ItemKind::Image)
        imageRows(it);
    // Called for every kind; it only adds rows for shapes and lines.
    shapeRows(it);
    if (it.kind == ItemKind::Barcode)
        barcodeRows(it);
}

// What the item prints by itself: a label's or memo's text, a barcode's fixed code.
void PropertyPanel::contentRows(const Item &it)
{
    // Labels and barcodes share the "EdText" editor under different captions; for a barcode the
    // text is the fixed code.
    if (it.kind == ItemKind::Label || it.kind == ItemKind::Barcode)
        text("EdText", it.kind == ItemKind::Barcode ? tr_("Muestra", QStringLiteral("Código fijo")) : tr_("Texto", QStringLiteral("Texto")),
             it.text, [this](const QString &v) { d_->changeItem([v](Item &i) { i.text = v; }); });
    if (it.kind == ItemKind::Memo) {
        auto *m = new QPlainTextEdit(it.text, form_);
        m->setObjectName(QStringLiteral("EdText"));
        m->setFixedHeight(70);
        // Unlike the line editors, the memo commits on every change, so each keystroke is a
        // separate changeItem call.
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
            const QString v = m->toPlainText();
            d_->changeItem([v](Item &i) { i.text = v; });
        });
        f_->addRow(tr_("Texto", QStringLiteral("Texto")), m);
    }
    if (it.kind == ItemKind::Variable) {
        auto *e = text("EdExpression", tr_("Expresion", QStringLiteral("Expresión")), it.text,
                       [this](const QString &v) { d_->changeItem([v](Item &i) { i.text = v.trimmed(); }); });
        e->setToolTip(tr_("ExpresionAyuda", QStringLiteral("Campos y números con + - * / y paréntesis, p. ej. CANT * PRECIO")));
    }
}

// Where a data item takes its value: the field, a calculation's or a variable's function, reset and
// kind of value, a system variable.
void PropertyPanel::dataRows(const Item &it)
{
    const bool fieldAlways = it.kind == ItemKind::DataText || it.kind == ItemKind::DataMemo || it.kind == ItemKind::Calc
        || it.kind == ItemKind::DataRichText;
    // Barcodes and images may take their value from a field but need not, so their box only
    // appears when the designer offers fields or the item already names one. For example, an image
    // with no field in a designer without a field list gets no field row.
    const bool fieldKind = fieldAlways || it.kind == ItemKind::Barcode || it.kind == ItemKind::Image;
    if (fieldKind && (fieldAlways || !d_->options().fields.isEmpty() || !it.field.isEmpty()))
        choice("CmbField", tr_("Campo", QStringLiteral("Campo")), d_->options().fields, it.field, true,
               [this](const QString &v) { d_->changeItem([v](Item &i) { i.field = v.trimmed(); }); });
    if (it.kind == ItemKind::Variable)
        coded("CmbType", tr_("TipoValor", QStringLiteral("Valor")), {{"number", "TipoNumero"}, {"money", "TipoImporte"}}, it.type,
              [this](const QString &v) { d_->changeItem([v](Item &i) { i.type = v; }); });
    if (it.kind == ItemKind::Calc || it.kind == ItemKind::Variable) {
        Codes functions = {{"sum", "FuncionSuma"}, {"count", "FuncionCuenta"}, {"min", "FuncionMinimo"}, {"max", "FuncionMaximo"},
                           {"avg", "FuncionMedia"}};
        // Only variables get "value", placed first in the list; calculations choose among the
        // totals.
        if (it.kind == ItemKind::Variable)
            functions.insert(functions.begin(), {QStringLiteral("value"), QStringLiteral("FuncionValor")});
        coded("CmbFunction", tr_("Funcion", QStringLiteral("Función")), functions,
              it.function, [this](const QString &v) { d_->changeItem([v](Item &i) { i.function = v; }); });
        // Resets are never, each page, then one entry per group of the template, whose code is the
        // group's name.
        Codes resets = {{QString(), "ReinicioNunca"}, {QStringLiteral("page"), "ReinicioPagina"}};
        for (const Group &g : d_->model().groups)
            resets.emplace_back(g.name, QString());
        coded("CmbReset", tr_("Reinicio", QStringLiteral("Reinicio")), resets, it.reset,
              [this](const QString &v) { d_->changeItem([v](Item &i) { i.reset = v; }); });
    }
    if (it.kind == ItemKind::SysVar)
        coded("CmbVar", tr_("Variable", QStringLiteral("Variable")),
              {{"page", "VarPagina"}, {"pages", "VarPaginas"}, {"pageOfPages", "VarPaginaDe"}, {"date", "VarFecha"},
               {"time", "VarHora"}, {"dateTime", "VarFechaHora"}},
              it.var, [this](const QString &v) { d_->changeItem([v](Item &i) { i.var = v; }); });
}

void PropertyPanel::textStyleRows(const Item &it)
{
    // Labels and memos print fixed text, so only the data kinds get a format box.
    if (it.kind != ItemKind::Label && it.kind != ItemKind::Memo) {
        QStringList formats = d_->options().formats;
        if (formats.isEmpty())
            formats = Formatters::builtins().names();
        // The leading empty entry lets the user clear the format.
        formats.prepend(QString());
        choice("CmbFormat", tr_("Formato", QStringLiteral("Formato")), formats, it.format, true,
               [this](const QString &v) { d_->changeItem([v](Item &i) { i.format = v.trimmed(); }); });
    }
    auto *font = new QFontComboBox(form_);
    font->setObjectName(QStringLiteral("CmbFont"));
    font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    font->setMinimumContentsLength(8);
    font->setCurrentFont(QFont(it.font));
    // Only the family name is kept; size and style come from their own rows.
    connect(font, &QFontComboBox::currentFontChanged, this, [this](const QFont &fnt) {
        const QString fam = fnt.family();
        d_->changeItem([fam](Item &i) { i.font = fam; });
    });
    f_->addRow(tr_("Fuente", QStringLiteral("Fuente")), font);
    number("EdSize", tr_("Tamano", QStringLiteral("Tamaño (pt)")), it.size, 1, 400, [this](double v) { d_->changeItem([v](Item &i) { i.size = v; }); });
    flag("ChkBold", tr_("Negrita", QStringLiteral("Negrita")), it.bold, [this](bool v) { d_->changeItem([v](Item &i) { i.bold = v; }); });
    flag("ChkItalic", tr_("Cursiva", QStringLiteral("Cursiva")), it.italic, [this](bool v) { d_->changeItem([v](Item &i) { i.italic = v; }); });
    flag("ChkUnderline", tr_("Subrayado", QStringLiteral("Subrayado")), it.underline, [this](bool v) { d_->changeItem([v](Item &i) { i.underline = v; }); });
    const QStringList aligns = {tr_("AlinIzquierda", QStringLiteral("Izquierda")), tr_("AlinCentro", QStringLiteral("Centro")),
                                tr_("AlinDerecha", QStringLiteral("Derecha"))};
    // The box shows translated names, so the chosen text is mapped back by its position in this
    // list. For example, "Centro" gives index 1, which becomes HAlign(1); a text not in the list
    // gives -1, which is raised to 0.
    choice("CmbAlign", tr_("Alineacion", QStringLiteral("Alineación")), aligns, aligns[int(it.align)], false, [this, aligns](const QString &v) {
        const auto a = HAlign(std::max<qsizetype>(0, aligns.indexOf(v)));
        d_->changeItem([a](Item &i) { i.align = a; });
    });
    const QStringList valigns = {tr_("AlinArriba", QStringLiteral("Arriba")), tr_("AlinMedio", QStringLiteral("En medio")),
                                 tr_("AlinAbajo", QStringLiteral("Abajo"))};
    choice("CmbVAlign", tr_("AlineacionV", QStringLiteral("Alineación vertical")), valigns, valigns[int(it.valign)], false, [this, valigns](const QString &v) {
        const auto a = VAlign(std::max<qsizetype>(0, valigns.indexOf(v)));
        d_->changeItem([a](Item &i) { i.valign = a; });
    });
    flag("ChkWrap", tr_("Ajustar", QStringLiteral("Ajustar líneas")), it.wrap, [this](bool v) { d_->changeItem([v](Item &i) { i.wrap = v; }); });
    // Only the memo kinds can grow with their text.
    if (it.kind == ItemKind::Memo || it.kind == ItemKind::DataMemo || it.kind == ItemKind::DataRichText)
        flag("ChkGrow", tr_("Crecer", QStringLiteral("Crecer con el texto")), it.grow, [this](bool v) { d_->changeItem([v](Item &i) { i.grow = v; }); });
    text("EdColor", tr_("Color", QStringLiteral("Color")), it.color.isValid() ? it.color.name() : QString(), [this](const QString &v) {
        const QColor c(v.trimmed());
        // A valid colour name such as "#ff0000" is stored; an empty box stores an invalid QColor,
        // which clears the colour; anything else that does not parse leaves the item unchanged.
        if (c.isValid() || v.trimmed().isEmpty())
            d_->changeItem([c](Item &i) { i.color = c; });
    });
    text("EdBackground", tr_("Fondo", QStringLiteral("Fondo")), it.background.isValid() ? it.background.name() : QString(), [this](const QString &v) {
        const QColor c(v.trimmed());
        if (c.isValid() || v.trimmed().isEmpty())
            d_->changeItem([c](Item &i) { i.background = c; });
    });
}

void PropertyPanel::imageRows(const Item &it)
{
    // The picture travels inside the template; a path is only shown for older templates.
    QString state;
    // Embedded bytes are decoded only to show their size in pixels in the state line.
    if (!it.data.isEmpty()) {
        const QImage img = QImage::fromData(it.data);
        state = tr_("ImagenIncrustada", QStringLiteral("Incrustada ({1} x {2} px)"))
                    .replace(QStringLiteral("{1}"), QString::number(img.width()))
                    .replace(QStringLiteral("{2}"), QString::number(img.height()));
    } else if (!it.file.isEmpty()) {
        state = it.file;
    } else {
        state = tr_("SinImagen", QStringLiteral("(sin imagen)"));
    }
    auto *file = new QLineEdit(state, form_);
    file->setObjectName(QStringLiteral("EdFile"));
    file->setReadOnly(true);
    file->setToolTip(state);
    // The start of a long path stays in view; the tooltip holds the whole text.
    file->setCursorPosition(0);
    f_->addRow(tr_("Imagen", QStringLiteral("Imagen")), file);
    auto *row = new QWidget(form_);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *browse = new QPushButton(tr_("ElegirImagen", QStringLiteral("Elegir...")), row);
    browse->setObjectName(QStringLiteral("BtnFile"));
    auto *clear = new QPushButton(tr_("QuitarImagen", QStringLiteral("Quitar")), row);
    clear->setObjectName(QStringLiteral("BtnClearPicture"));
    // Remove is only enabled when the item has either embedded bytes or a path.
    clear->setEnabled(!it.data.isEmpty() || !it.file.isEmpty());
    h->addWidget(browse);
    h->addWidget(clear);
    h->addStretch(1);
    connect(browse, &QPushButton::clicked, this, [this] { d_->choosePicture(); });
    connect(clear, &QPushButton::clicked, this, [this] {
        // Path and bytes are cleared in one change, so one undo restores both.
        d_->changeItem([](Item &i) { i.file.clear(); i.data.clear(); });
        // Reselecting rebuilds the form, so the state line and the remove button show the cleared
        // picture.
        d_->select(d_->selectedBand(), d_->selectedItem());
    });
    f_->addRow(QString(), row);
    coded("CmbFit", tr_("Ajuste", QStringLiteral("Ajuste")), {{"keep", "AjusteProporcion"}, {"stretch", "AjusteEstirar"}, {"none", "AjusteOriginal"}}, it.fit,
          [this](const QString &v) { d_->changeItem([v](Item &i) { i.fit = v; }); });
}

void PropertyPanel::shapeRows(const Item &it)
{
    if (it.kind == ItemKind::Shape) {
        coded("CmbShape", tr_("Figura", QStringLiteral("Figura")), {{"rect", "FiguraRect"}, {"roundRect", "FiguraRedondeada"}, {"ellipse", "FiguraElipse"}}, it.shape,
              [this](const QString &v) { d_->changeItem([v](Item &i) { i.shape = v; }); });
        // Fill uses the same colour rule as text colours: empty clears it, an unreadable name is
        // ignored.
        text("EdFill", tr_("Relleno", QStringLiteral("Relleno")), it.fill.isValid() ? it.fill.name() : QString(), [this](const QString &v) {
            const QColor c(v.trimmed());
            if (c.isValid() || v.trimmed().isEmpty())
                d_->changeItem([c](Item &i) { i.fill = c; });
        });
    }
    if (it.kind == ItemKind::Line)
        coded("CmbDir", tr_("Direccion", QStringLiteral("Dirección")), {{"h", "DirHorizontal"}, {"v", "DirVertical"}}, it.dir,
              [this](const QString &v) { d_->changeItem([v](Item &i) { i.dir = v; }); });
    // Line thickness runs from 0 to 20 mm in half-millimetre steps.
    if (it.kind == ItemKind::Shape || it.kind == ItemKind::Line)
        number("EdPen", tr_("Grosor", QStringLiteral("Grosor (mm)")), it.pen, 0, 20, [this](double v) { d_->changeItem([v](Item &i) { i.pen = v; }); });
}

void PropertyPanel::barcodeRows(const Item &it)
{
    // The chosen entry's position in this list is cast to Symbology, so "auto" at position 0
    // becomes Symbology(0). The order of this list has to follow the enum's.
    const QStringList sym = {"auto", "ean13", "ean8", "upca", "code128", "code39"};
    choice("CmbSymbology", tr_("Simbologia", QStringLiteral("Simbología")), sym, symbologyTag(it.symbology), false, [this, sym](const QString &v) {
        const auto s = Symbology(std::max<qsizetype>(0, sym.indexOf(v)));
        d_->changeItem([s](Item &i) { i.symbology = s; });
    });
    number("EdModule", tr_("Modulo", QStringLiteral("Módulo (mm)")), it.module, 0.1, 5, [this](double v) { d_->changeItem([v](Item &i) { i.module = v; }); });
    flag("ChkHrt", tr_("VerCodigo", QStringLiteral("Mostrar el código")), it.showText, [this](bool v) { d_->changeItem([v](Item &i) { i.showText = v; }); });
}

void PropertyPanel::bandForm(int band)
{
    // The band is copied; the callbacks below keep only its index, which must still name the same
    // band when they run.
    const Band b = d_->model().bands[size_t(band)];
    auto *kind = new QLabel(d_->bandCaption(b), form_);
    kind->setObjectName(QStringLiteral("LblBand"));
    f_->addRow(tr_("Banda", QStringLiteral("Banda")), kind);
    number("EdBandHeight", tr_("Alto", QStringLiteral("Alto (mm)")), b.height, 0, 2000,
           [this, band](double v) { d_->changeModel([&](Template &t) { t.bands[size_t(band)].height = v; }); });
    // Group settings appear only for a band that belongs to a group, and only when the designer
    // lets bands be edited.
    if (!b.group.isEmpty() && d_->options().editBands) {
        const QString group = b.group;
        // One generic lookup serves both the read-only model (giving a const Group pointer) and
        // the template inside changeModel (giving a mutable one). It takes the first group whose
        // name matches without regard to case.
        auto findGroup = [group](auto &t) {
            decltype(&t.groups.front()) found = nullptr;
            for (auto &g : t.groups)
                if (!found && g.name.compare(group, Qt::CaseInsensitive) == 0)
                    found = &g;
            return found;
        };
        if (const Group *g = findGroup(d_->model())) {
            choice("CmbGroupField", tr_("CampoGrupo", QStringLiteral("Campo del grupo")), d_->options().fields, g->field, true,
                   [this, findGroup](const QString &v) {
                       const QString fv = v.trimmed();
                       if (fv.isEmpty())
                           return;   // a group needs its field: the box shows it again
                       d_->changeModel([&](Template &t) { if (Group *gg = findGroup(t)) gg->field = fv; });
                   });
            flag("ChkNewPage", tr_("NuevaPagina", QStringLiteral("Nueva página en cada grupo")), g->newPage, [this, findGroup](bool v) {
                d_->changeModel([&](Template &t) { if (Group *gg = findGroup(t)) gg->newPage = v; });
            });
        }
    }
    if (b.kind == BandKind::Detail) {
        // Unlike number(), this spin box keeps keyboard tracking, so typing 12 applies 1 and then
        // 12, each through changeModel.
        auto *cols = new QSpinBox(form_);
        cols->setObjectName(QStringLiteral("EdColumns"));
        cols->setRange(1, 50);
        cols->setValue(b.columns);
        connect(cols, &QSpinBox::valueChanged, this, [this, band](int v) { d_->changeModel([&](Template &t) { t.bands[size_t(band)].columns = v; }); });
        f_->addRow(tr_("Columnas", QStringLiteral("Columnas")), cols);
        // Column width, column gap and row gap apply to the detail band only, in millimetres.
        number("EdColumnWidth", tr_("AnchoEtiqueta", QStringLiteral("Ancho de etiqueta (mm)")), b.columnWidth, 0, 2000,
               [this, band](double v) { d_->changeModel([&](Template &t) { t.bands[size_t(band)].columnWidth = v; }); });
        number("EdColumnGap", tr_("Separacion", QStringLiteral("Separación (mm)")), b.columnGap, 0, 2000,
               [this, band](double v) { d_->changeModel([&](Template &t) { t.bands[size_t(band)].columnGap = v; }); });
        number("EdRowGap", tr_("SeparacionFilas", QStringLiteral("Separación de filas (mm)")), b.rowGap, 0, 2000,
               [this, band](double v) { d_->changeModel([&](Template &t) { t.bands[size_t(band)].rowGap = v; }); });
    }
}

void PropertyPanel::pageForm()
{
    auto *title = new QLabel(tr_("Pagina", QStringLiteral("Página")), form_);
    title->setObjectName(QStringLiteral("LblPage"));
    f_->addRow(title);
    // Wraps a setter on the page setup into a number callback that runs it inside changeModel, so
    // each page field is one undoable change.
    auto page = [this](auto fn) { return [this, fn](double v) { d_->changeModel([&](Template &t) { fn(t.page, v); }); }; };
    // Page width and height start at 10 mm; the margins below range from 0 to 500 mm.
    number("EdPageWidth", tr_("Ancho", QStringLiteral("Ancho (mm)")), d_->model().page.width, 10, 2000, page([](PageSetup &p, double v) { p.width = v; }));
    number("EdPageHeight", tr_("Alto", QStringLiteral("Alto (mm)")), d_->model().page.height, 10, 2000, page([](PageSetup &p, double v) { p.height = v; }));
    number("EdLeft", tr_("MargenIzq", QStringLiteral("Margen izquierdo")), d_->model().page.left, 0, 500, page([](PageSetup &p, double v) { p.left = v; }));
    number("EdTop", tr_("MargenSup", QStringLiteral("Margen superior")), d_->model().page.top, 0, 500, page([](PageSetup &p, double v) { p.top = v; }));
    number("EdRight", tr_("MargenDer", QStringLiteral("Margen derecho")), d_->model().page.right, 0, 500, page([](PageSetup &p, double v) { p.right = v; }));
    number("EdBottom", tr_("MargenInf", QStringLiteral("Margen inferior")), d_->model().page.bottom, 0, 500, page([](PageSetup &p, double v) { p.bottom = v; }));
    text("EdPrinter", tr_("Impresora", QStringLiteral("Impresora")), d_->model().page.printer,
         [this](const QString &v) { d_->changeModel([&](Template &t) { t.page.printer = v.trimmed(); }); });
    // Band switches and groups change the template's band list, so they appear only when the
    // designer allows band editing.
    if (d_->options().editBands) {
        bandSwitches();
        groupRows();
    }
}

// The optional bands, each switched on and off by a box.
void PropertyPanel::bandSwitches()
{
    // Group headers and footers are not switched here; they come and go with their groups.
    const std::vector<std::pair<BandKind, QString>> optional = {
        {BandKind::Title, tr_("BandaTitulo", QStringLiteral("Título"))},
        {BandKind::PageHeader, tr_("BandaCabecera", QStringLiteral("Cabecera de página"))},
        {BandKind::Detail, tr_("BandaDetalle", QStringLiteral("Detalle"))},
        {BandKind::Summary, tr_("BandaResumen", QStringLiteral("Resumen"))},
        {BandKind::PageFooter, tr_("BandaPie", QStringLiteral("Pie de página"))}};
    for (const auto &[kind, caption] : optional) {
        const QString objName = QStringLiteral("ChkBand") + bandTag(kind);
        // The box is checked when the template already has a band of that kind.
        flag(objName.toLatin1().constData(), caption, d_->model().band(kind) != nullptr, [this, kind = kind](bool on) {
            d_->changeModel([&](Template &t) {
                // Switching on when the band exists does nothing. A new band is 10 mm high and
                // goes before the first band whose kind value is greater, so a list already in
                // kind order stays in order.
                if (on && !t.band(kind)) {
                    Band nb;
                    nb.kind = kind;
                    nb.height = 10;
                    auto pos = std::find_if(t.bands.begin(), t.bands.end(), [&](const Band &b) { return int(b.kind) > int(kind); });
                    t.bands.insert(pos, nb);
                } else if (!on) {
                    // Switching off removes every band of that kind, together with its items.
                    std::erase_if(t.bands, [&](const Band &b) { return b.kind == kind; });
                }
            });
            // The selection is dropped and the page form rebuilt, since band indexes held by older
            // forms may now point at other bands.
            d_->select(-1, -1);
        });
    }
}

// The groups with a button each to remove it, and a field to add one.
void PropertyPanel::groupRows()
{
    auto *groupsTitle = new QLabel(tr_("Grupos", QStringLiteral("Grupos")), form_);
    groupsTitle->setObjectName(QStringLiteral("LblGroups"));
    f_->addRow(groupsTitle);
    for (const Group &g : d_->model().groups) {
        auto *row = new QWidget(form_);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        // Each row shows the group's name and the field it breaks on.
        auto *what = new QLabel(QStringLiteral("%1: %2").arg(g.name, g.field), row);
        auto *del = new QPushButton(tr_("QuitarGrupo", QStringLiteral("Quitar")), row);
        del->setObjectName(QStringLiteral("BtnRemoveGroup") + g.name);
        h->addWidget(what, 1);
        h->addWidget(del);
        const QString name = g.name;
        // The group is removed by name through the designer, which rebuilds the panel afterwards.
        connect(del, &QPushButton::clicked, this, [this, name] { d_->removeGroup(name); });
        f_->addRow(row);
    }
    auto *field = new QComboBox(form_);
    field->setObjectName(QStringLiteral("CmbNewGroupField"));
    field->setEditable(true);
    field->addItems(d_->options().fields);
    field->setCurrentText(QString());
    f_->addRow(tr_("Campo", QStringLiteral("Campo")), field);
    auto *add = new QPushButton(tr_("AnadirGrupo", QStringLiteral("Añadir grupo")), form_);
    add->setObjectName(QStringLiteral("BtnAddGroup"));
    // The text is passed as typed; addGroup trims it and rejects an empty field with a message.
    connect(add, &QPushButton::clicked, this, [this, field] { d_->addGroup(field->currentText()); });
    f_->addRow(QString(), add);
}

} // namespace orv::report

/*
 * Opens one console template and runs the report designer on it modally. A template that cannot be
 * opened is reported and false is returned; otherwise the designer gets the plan's palette, label
 * names and translated texts.
 */
#include "config/languages/ui/DisenoPlantillas.h"
#include "config/languages/Plantillas.h"
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/report/ui/ReportDesigner.h"

namespace orv {

bool disenarPlantilla(const PlantillaDiseno &p, int language, QWidget *parent)
{
    report::Resolved r;
    try {
        r = report::openTemplate(p.relative);
    } catch (const report::Error &e) {
        Translator tr(QStringLiteral("FrmOpciones"));
        tr.setLanguage(language);
        // The message text comes from the report layer; only the caption is looked up, in the
        // FrmOpciones language file.
        MessageBox::error(parent, e.text(), tr.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return false;
    }
    report::DesignerOptions o;
    o.caption = QStringLiteral("Template");
    o.palette = p.palette;
    o.namesOffered[report::ItemKind::Label] = p.labelNames;
    o.language = language;
    // The texts as the console prints them in the venue's language.
    Translator textos(p.textos);
    textos.setLanguage(language);
    // The designer holds a pointer to this local translator, which stays alive because exec()
    // below is modal and returns before the function ends.
    o.printTexts = &textos;
    o.printTextsPrefix = QStringLiteral("Plantilla.");
    report::ReportDesigner designer(r.pathToSave, r.tpl, o, parent);
    designer.exec();
    return true;
}

} // namespace orv

#pragma once
// Opens the report designer on one of the console's templates (the seam between the options
// window and the report layer). The designer saves to the programs' folder.
class QWidget;

namespace orv {

struct PlantillaDiseno;

// Shows the designer modally, captioned "Template"; a template that cannot be read is reported
// and nothing opens. Returns whether the designer opened.
bool disenarPlantilla(const PlantillaDiseno &p, int language, QWidget *parent);

} // namespace orv

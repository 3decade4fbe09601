// Editors that refuse control characters.
#include "platform/TextoSinControles.h"

#include <QLineEdit>

namespace orv {

void rechazarControles(QLineEdit *edit)
{
    if (edit && !edit->validator())
        edit->setValidator(new ValidadorSinControles(edit));
}

} // namespace orv

#pragma once
// A check that refused a save: the language key of the message, its Spanish text, and the
// control to focus. Nothing is written when a check refuses.
#include <QString>
#include <optional>

namespace orv {

struct Rechazo {
    QString key;
    QString texto;
    QString control = {};
};
using Comprobacion = std::optional<Rechazo>;

} // namespace orv

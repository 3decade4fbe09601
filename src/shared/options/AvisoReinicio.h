#pragma once
// Settings the console reads only at its start: when Parametros saves one, it leaves the moment in
// config.ini, and a console started before that moment tells its operator that a restart is due.
#include <QDateTime>
#include <QString>

namespace orv {

class AvisoReinicio {
public:
    explicit AvisoReinicio(QString configIni) : ini_(std::move(configIni)) {}

    // Parametros: a start-time setting was saved now.
    void marcar(const QDateTime &ahora) const;
    // The moment of the last such save (invalid when none).
    QDateTime marcado() const;
    // The console: is there a save later than its start? Reads the file again only when it changed.
    bool pendiente(const QDateTime &inicioConsola);

private:
    QString ini_;
    QDateTime leidoDe_;      // the file's modification time when last read
    QDateTime marca_;
};

} // namespace orv

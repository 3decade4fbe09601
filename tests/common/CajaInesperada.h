#pragma once
// A message box that no step of a test expects fails the test that showed it, with the box's text
// in the failure.
#include <QtTest>
#include "platform/MessageBox.h"

namespace orvtest {

// For a test that expects no box at all: any box fails it, answered with OK so the program goes
// on to the test's own checks.
inline void fallarConCajas()
{
    orv::MessageBox::setHook([](const orv::MessageBox::Request &r) {
        const QByteArray texto = "unexpected message box: " + r.text.toUtf8();
        QTest::qFail(texto.constData(), __FILE__, __LINE__);
        return orv::MessageBox::Answer::Ok;
    });
}

inline QString textoDeCaja(const orv::MessageBox::Request &r) { return r.text; }
inline QString textoDeCaja(const QString &texto) { return texto; }

// The boxes a test's hook records (the request or its text). Reading the list in any way counts
// as looking at the boxes recorded so far; sinCajasSinMirar() at the end of each test (cleanup)
// fails the test with every box it showed and never looked at.
template <typename T>
class CajasVistas {
public:
    CajasVistas &operator<<(const T &caja)
    {
        cajas_ << caja;
        return *this;
    }
    void clear()
    {
        cajas_.clear();
        miradas_ = 0;
    }

    const QList<T> &lista() const
    {
        miradas_ = cajas_.size();
        return cajas_;
    }
    operator const QList<T> &() const { return lista(); }
    qsizetype size() const { return lista().size(); }
    qsizetype count() const { return lista().size(); }
    bool isEmpty() const { return lista().isEmpty(); }
    bool contains(const T &caja) const { return lista().contains(caja); }
    const T &first() const { return lista().first(); }
    const T &last() const { return lista().last(); }
    const T &at(qsizetype i) const { return lista().at(i); }
    const T &operator[](qsizetype i) const { return lista()[i]; }
    T value(qsizetype i) const { return lista().value(i); }
    template <typename Sep>
    QString join(Sep sep) const { return lista().join(sep); }   // texts only
    auto begin() const { return lista().begin(); }
    auto end() const { return cajas_.end(); }

    // The boxes shown and not looked at yet, forgotten as they are reported.
    QStringList sinMirar()
    {
        QStringList textos;
        for (qsizetype i = miradas_; i < cajas_.size(); ++i)
            textos << textoDeCaja(cajas_[i]);
        miradas_ = cajas_.size();
        return textos;
    }

private:
    QList<T> cajas_;
    mutable qsizetype miradas_ = 0;
};

template <typename T>
void sinCajasSinMirar(CajasVistas<T> &cajas)
{
    const QStringList textos = cajas.sinMirar();
    if (!textos.isEmpty()) {
        const QByteArray texto = "unexpected message box: " + textos.join(QStringLiteral(" | ")).toUtf8();
        QTest::qFail(texto.constData(), __FILE__, __LINE__);
    }
}

} // namespace orvtest

#pragma once
// A message box that no step of a test expects fails the test that showed it, with the box's text
// in the failure; it is answered with OK so the program goes on to the test's own checks.
#include <QtTest>
#include "platform/MessageBox.h"

namespace orvtest {

inline void fallarConCajas()
{
    orv::MessageBox::setHook([](const orv::MessageBox::Request &r) {
        const QByteArray texto = "unexpected message box: " + r.text.toUtf8();
        QTest::qFail(texto.constData(), __FILE__, __LINE__);
        return orv::MessageBox::Answer::Ok;
    });
}

} // namespace orvtest

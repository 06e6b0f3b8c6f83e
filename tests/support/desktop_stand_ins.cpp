/*
 * Swaps the process's PATH for one temporary folder and puts the saved value back on destruction.
 */
#include "support/desktop_stand_ins.h"

#include <QFile>

namespace ravelin::test {

SearchPath::SearchPath(bool withMailer) : saved_(qgetenv("PATH"))
{
    if (withMailer) {
        QFile mailer(mailerPath());
        mailer.open(QIODevice::WriteOnly);
        mailer.write("#!/bin/sh\nexit 0\n");
        mailer.close();
        mailer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", dir_.path().toUtf8());
}

SearchPath::~SearchPath() { qputenv("PATH", saved_); }

} // namespace ravelin::test

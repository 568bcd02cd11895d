// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferenze.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace preferenze {

namespace {
const QString chiaveNorma = u"verifica/norma"_s;
const QString chiaveTecnico = u"progetto/tecnico"_s;
const QString gruppoHV = u"elaborazione"_s;
} // namespace

Norma norma()
{
    return norma::daChiave(QSettings().value(chiaveNorma).toString()).value_or(Norma::NTC2008);
}

void impostaNorma(Norma n)
{
    QSettings().setValue(chiaveNorma, norma::chiave(n));
}

QString tecnico()
{
    return QSettings().value(chiaveTecnico).toString();
}

void impostaTecnico(const QString &nome)
{
    QSettings().setValue(chiaveTecnico, nome);
}

QList<std::pair<QString, QString>> parametriHV()
{
    QSettings impostazioni;
    impostazioni.beginGroup(gruppoHV);
    QList<std::pair<QString, QString>> chiavi;
    for (const QString &chiave : impostazioni.childKeys())
        chiavi.append({chiave, impostazioni.value(chiave).toString()});
    return chiavi;
}

void impostaParametriHV(const QList<std::pair<QString, QString>> &chiavi)
{
    QSettings impostazioni;
    impostazioni.remove(gruppoHV);
    impostazioni.beginGroup(gruppoHV);
    for (const auto &[chiave, valore] : chiavi)
        impostazioni.setValue(chiave, valore);
}

} // namespace preferenze

#include "preferenze.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace preferenze {

namespace {
const QString chiaveNorma = u"verifica/norma"_s;
const QString chiaveTecnico = u"progetto/tecnico"_s;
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

} // namespace preferenze

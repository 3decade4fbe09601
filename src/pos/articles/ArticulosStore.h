#pragma once
// The article catalogue's maintenance: articles with their duplicate checks, families, tax types,
// stock movements (movtpv) and the bulk changes of tax type, family and stock. Every manual stock
// change writes one movement, and the stock is changed relative to its value in the database
// inside the same transaction, so a sale recorded meanwhile is never undone. Values are bound
// (filters and searches too). Widget-free; throws DbError.
#include <QList>
#include <QString>
#include <QVariant>
#include "pos/sale/Catalogo.h"

namespace orv {

class Database;

struct TasaTPV {
    int id = 0;
    QString nombre;
    double valor = 0;
};

class ArticulosStore {
public:
    ArticulosStore(Database &db, QString operador) : db_(db), operador_(std::move(operador)) {}
    void setOperador(const QString &o) { operador_ = o; }
    Database &db() { return db_; }

    // The articles of a family (idFam > 0) or all, by code.
    QList<ArticuloTPV> articulos(int idFam = 0);

    // The articles window's list, sorted by one of its columns in the database and read a page at
    // a time, so a catalogue of 100,000 articles opens and sorts without being loaded whole.
    // Columns: 0 code, 1 name, 2 short description, 3 price, 4 stock, 5 barcode; ties (and empty values,
    // first going up) in id order, so every position is stable on both engines.
    struct Orden {
        int columna = 0;
        bool desc = false;
    };
    // Which articles: of a family (0: all) and, for the search dialog, whose code, barcode or
    // name (campo 0, 1, 2) starts with or contains the text, taken literally (empty: all).
    struct Filtro {
        Filtro(int fam = 0) : idFam(fam) {}
        int idFam = 0;
        int campo = -1;
        bool contiene = false;
        QString texto;
        // The list as it stood when opened: only articles whose id is at most this (0: all).
        // Articles another program adds meanwhile stay out, so no page shifts under the grid.
        int hastaId = 0;
    };
    // The id of the newest article (0 when there is none): the hastaId of a list opened now.
    int ultimoId();
    int contar(const Filtro &f);
    // n articles from position `desde`; with the total known, pages past the middle are read from
    // the end so the last ones come without walking the whole list.
    QList<ArticuloTPV> pagina(const Filtro &f, Orden o, int desde, int n, int total = -1);
    // A row's place in an order: its value of the sort column (as stored) and its id.
    struct Clave {
        QVariant valor;
        int id = 0;
    };
    // n articles right after (or, antes, right before) the row at `clave` in that order, in the
    // list's order, with their own places in `claves`. Pages read next to a page already shown
    // neither skip nor repeat a row when another program deletes or adds one meanwhile.
    QList<ArticuloTPV> paginaJunto(const Filtro &f, Orden o, const Clave &clave, bool antes, int n,
                                   QList<Clave> *claves);
    // pagina() that also gives each row's place.
    QList<ArticuloTPV> pagina(const Filtro &f, Orden o, int desde, int n, int total, QList<Clave> *claves);
    // The position (from 0) of an article in that list; -1 when it is not in it.
    int posicion(const Filtro &f, Orden o, int id);
    // The search dialog: field 0 code, 1 barcode, 2 name; "starts with" or "contains"; the text
    // matched literally (% and _ are no wildcards).
    QList<ArticuloTPV> buscar(int campo, bool contiene, const QString &texto);
    static int ordenBusqueda(int campo);   // the Orden column of a search field

    enum class Duplicado { Ninguno, Codigo, Articulo, BarCode };
    // The checks of a new article, in order: code, then name, then a non-empty barcode.
    Duplicado duplicado(const ArticuloTPV &a);
    // A new article and its initial stock as its first movement. Returns its id.
    int anadir(const ArticuloTPV &a);
    // Every field of the article as given; the stock moves by stockNuevo - stockAnterior relative
    // to its stored value, with one movement when it moved.
    void modificar(const ArticuloTPV &a, double stockAnterior);
    void borrar(int id);

    // Bulk changes; ids empty with todos false does nothing.
    enum class Ambito { Seleccion, Todos, Familia };
    int cambiarIva(int idTax, Ambito ambito, const QList<int> &ids, int idFam);
    int cambiarFamilia(int idFam, Ambito ambito, const QList<int> &ids);
    int cambiarStock(double cambio, Ambito ambito, const QList<int> &ids, int idFam);

    // Families.
    QList<FamiliaTPV> familias();
    int anadirFamilia(const QString &nombre, const QString &img);
    void modificarFamilia(int id, const QString &nombre, const QString &img);
    void borrarFamilia(int id);

    // Tax types, highest rate first.
    QList<TasaTPV> tasas();
    int anadirTasa(const QString &nombre, double valor);
    // A tax type of that name exists already (the check the settings make before adding one).
    bool existeTasa(const QString &nombre);
    void modificarTasa(int id, double valor);
    void borrarTasa(int id);

    // A movement row (ticket number empty for manual changes).
    void movimiento(int idArt, double cambio);

private:
    QList<int> idsDe(Ambito ambito, const QList<int> &ids, int idFam);
    Database &db_;
    QString operador_;
};

// LIKE pattern of a literal text: the wildcards and the escape character escaped with "\".
QString patronLike(const QString &texto, bool contiene);

} // namespace orv

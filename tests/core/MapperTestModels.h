/*
 * Two Q_GADGET models exercise the JSON mapper. MapperChild is a plain nested model. MapperSample
 * has one property per value kind, a read-only property, a read/write pair backed by a separate
 * field, a property bound to other JSON keys, and a nested child and list. registerNestedModels
 * registers MapperChild with the mapper for those nested properties.
 */
#pragma once
// Small models used only by the mapper tests.

#include "core/TRVJsonMapper.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

class MapperChild
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 size MEMBER size)

public:
    QString name;
    qint64 size = 0;
};
Q_DECLARE_METATYPE(MapperChild)

class MapperSample
{
    Q_GADGET
    Q_PROPERTY(bool flag MEMBER flag)
    Q_PROPERTY(int small MEMBER small)
    Q_PROPERTY(qint64 count MEMBER count)
    Q_PROPERTY(quint64 unsignedCount MEMBER unsignedCount)
    Q_PROPERTY(double ratio MEMBER ratio)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QStringList lines MEMBER lines)
    Q_PROPERTY(QDateTime when MEMBER when)
    Q_PROPERTY(QJsonArray raw MEMBER raw)
    Q_PROPERTY(QJsonValue any MEMBER any)
    Q_PROPERTY(QString renamed MEMBER renamed)
    Q_PROPERTY(QString fixed READ fixed)
    Q_PROPERTY(QString computed READ computed WRITE setComputed)
    Q_PROPERTY(MapperChild child READ trv_get_child WRITE trv_set_child)
    Q_PROPERTY(QList<MapperChild> children READ trv_get_children WRITE trv_set_children)

public:
    bool flag = false;
    int small = 0;
    qint64 count = 0;
    quint64 unsignedCount = 0;
    double ratio = 0;
    QString text;
    QStringList lines;
    QDateTime when;
    QJsonArray raw;
    // Starts as Undefined rather than the default QJsonValue, which is Null, so an absent key and
    // an explicit JSON null can be told apart.
    QJsonValue any = QJsonValue(QJsonValue::Undefined);
    QString renamed;
    MapperChild child;
    QList<MapperChild> children;
    // fixed has only a READ accessor, so it can't be set through the property; it stays "constant"
    // unless this field is changed directly.
    QString fixedValue = QStringLiteral("constant");
    QString computedValue;

    QString fixed() const { return fixedValue; }
    // A null computedValue comes back as an empty but non-null string; any other value is returned
    // as it is.
    QString computed() const { return computedValue.isEmpty() ? QStringLiteral("") : computedValue; }
    void setComputed(const QString &v) { computedValue = v; }

    // These pair with the child and children Q_PROPERTY lines, whose accessors are named trv_get_
    // and trv_set_.
    TRV_JSON_FIELD(MapperChild, child)
    TRV_JSON_FIELD(QList<MapperChild>, children)

    static TRVJsonMapper::KeyMap modelCustomPropertyMapper()
    {
        // The renamed property is bound to the JSON keys new_name and old_name instead of its own
        // name.
        return {{QStringLiteral("renamed"), {QStringLiteral("new_name"), QStringLiteral("old_name")}}};
    }
    static void registerNestedModels() { TRVJsonMapper::registerModel<MapperChild>(); }
};
Q_DECLARE_METATYPE(MapperSample)

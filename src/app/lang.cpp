/*
 * Turns the key list of lang.h into a hash from key name to text. The hash is built once, on first
 * use, so Text and HasKey can look up a key whose name is known only at run time.
 */
#include "app/lang.h"

#include <QHash>

namespace {

struct Entry {
    const char16_t *key;
    const char16_t *text;
};

// Stringizes the key and pastes the u prefix onto it, which gives a char16_t literal of the key's
// own name.
#define X(key, text) {u## #key, text},
constexpr Entry kTexts[] = {VN480_LANG_TEXTS};
#undef X

const QHash<QStringView, QStringView> &Index()
{
    static const QHash<QStringView, QStringView> index = [] {
        QHash<QStringView, QStringView> h;
        h.reserve(std::size(kTexts));
        for (const Entry &e : kTexts)
            h.insert(QStringView(e.key), QStringView(e.text));
        return h;
    }();
    return index;
}

} // namespace

QString Class_LangageJapanese::Text(QStringView key) const
{
    const auto it = Index().constFind(key);
    return it == Index().constEnd() ? QString() : it->toString();
}

bool Class_LangageJapanese::HasKey(QStringView key)
{
    return Index().contains(key);
}

int Class_LangageJapanese::KeyCount()
{
    return int(std::size(kTexts));
}

const Class_LangageJapanese &Lang()
{
    static const Class_LangageJapanese instance;
    return instance;
}

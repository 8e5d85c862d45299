#include "codes/catalogue_file.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/text.h"
#include "code_lists/xml_nodes.h"

#include <array>
#include <string_view>

namespace teskar {

namespace {

struct Element {
    const char* name;
    Value CatalogueEntry::*field;
};

constexpr std::array<Element, 7> sp_names{{
    {"SPBM", &CatalogueEntry::spbm},
    {"SPMC", &CatalogueEntry::spmc},
    {"SPBMJC", &CatalogueEntry::spbmjc},
    {"ZZSSL", &CatalogueEntry::zzssl},
    {"GJZ", &CatalogueEntry::gjz},
    {"HZX", &CatalogueEntry::hzx},
    {"PID", &CatalogueEntry::pid},
}};

Value value_of(pugi::xml_node element)
{
    const QString text = own_text(element);
    return text.isEmpty() ? Value() : Value(text);
}

/// The file may group its elements in any way: the n-th element of each name belongs to the n-th entry.
class EntryCollector final : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node& node) override
    {
        if (node.type() != pugi::node_element || in_namespace(node))
            return true;
        for (std::size_t i = 0; i < sp_names.size(); ++i)
            if (std::string_view(node.name()) == sp_names[i].name)
                values_[i].push_back(value_of(node));
        return true;
    }

    std::vector<CatalogueEntry> entries() const
    {
        std::vector<CatalogueEntry> all(values_.front().size());
        for (std::size_t i = 0; i < sp_names.size(); ++i) {
            // One missing element would give every later code its neighbour's rate or name.
            if (values_[i].size() < all.size())
                throw Error(
                    fill("编码表不完整：有{}个SPBM，但只有{}个{}。", all.size(), values_[i].size(), sp_names[i].name));
            for (std::size_t n = 0; n < all.size(); ++n)
                all[n].*sp_names[i].field = values_[i][n];
        }
        return all;
    }

private:
    bool in_namespace(pugi::xml_node element)
    {
        namespaced_.resize(static_cast<std::size_t>(depth()));
        const bool inherited = !namespaced_.empty() && namespaced_.back();
        const pugi::xml_attribute xmlns = element.attribute("xmlns");
        namespaced_.push_back(xmlns ? *xmlns.value() != '\0' : inherited);
        return namespaced_.back();
    }

    std::array<std::vector<Value>, sp_names.size()> values_;
    std::vector<bool> namespaced_; ///< for the current element and each of its ancestors
};

} // namespace

std::vector<CatalogueEntry> read_catalogue_entries(const QByteArray& xml)
{
    // A value that lost a byte, or was read in another encoding than it was written in, would replace a good one.
    pugi::xml_document document = parse_xml(readable_text(xml));
    EntryCollector collector;
    document.traverse(collector);
    std::vector<CatalogueEntry> entries = collector.entries();
    std::erase_if(entries, [](const CatalogueEntry& entry) { return value_text(entry.hzx) != "N"; });
    return entries;
}

} // namespace teskar

#pragma once

// The texts of the static pages. Ids 2, 5, 8 and 11 are English; 4, 6, 7, 9 and 10 Russian;
// 1 and 3 carry both languages.
namespace staticpages {

struct Page {
    int id;
    const char *type; // about, policy, contacts, eula, license, offer, terms
    const char *lang; // "ru", "en" or "ru,en"
    const char *title;
    const char *dt; // last change, ISO 8601
    const char *html;
};

const Page *find(int id);
int count();

} // namespace staticpages

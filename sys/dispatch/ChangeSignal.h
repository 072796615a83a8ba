#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace jovra {

// Observers of a main-thread model. Every assignment to a published field fires,
// also of an equal value; observers that want less work compare themselves.
template <typename Field>
class ChangeSignal {
public:
    using Token = std::size_t;

    Token subscribe(std::function<void(Field)> observer) {
        observers_.emplace_back(++lastToken_, std::move(observer));
        return lastToken_;
    }

    void unsubscribe(Token token) {
        std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
    }

    void notify(Field field) const {
        // A copy, so an observer may subscribe or unsubscribe while being told.
        auto current = observers_;
        for (const auto& entry : current) entry.second(field);
    }

private:
    std::vector<std::pair<Token, std::function<void(Field)>>> observers_;
    Token lastToken_ = 0;
};

}  // namespace jovra

#include "TechnoteCategories.h"
#include "TechnoteGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <sstream>

namespace zorvane::notebin {
namespace {

std::vector<Technote> generate(std::uint64_t seed, std::size_t count)
{
    TechnoteGenerator generator(seed);
    std::vector<Technote> technotes(count);
    for (auto& technote : technotes)
        generator.next(technote);
    return technotes;
}

std::string all(const std::vector<Technote>& technotes)
{
    std::string text;
    for (const auto& t : technotes)
        text += t.category + '|' + t.topic + '|' + t.delphiVersion + '|' + t.technoteSource + '|' + t.body + '\n';
    return text;
}

std::size_t words(const std::string& topic)
{
    std::istringstream in(topic);
    return std::distance(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
}

TEST(TechnoteGeneratorTest, TheSameSeedGivesTheSameTechnotes)
{
    EXPECT_EQ(all(generate(42, 200)), all(generate(42, 200)));
    EXPECT_NE(all(generate(42, 200)), all(generate(43, 200)));
}

TEST(TechnoteGeneratorTest, UsesEveryCategoryAndVersionAmongTheFirst38)
{
    std::set<std::string> categories;
    std::set<std::string> versions;
    for (const auto& t : generate(7, technoteCategories.size())) {
        categories.insert(t.category);
        versions.insert(t.delphiVersion);
    }
    EXPECT_EQ(categories, std::set<std::string>(technoteCategories.begin(), technoteCategories.end()));
    EXPECT_EQ(versions, std::set<std::string>(delphiVersions.begin(), delphiVersions.end()));
}

TEST(TechnoteGeneratorTest, TechnotesHaveRealisticShapes)
{
    std::size_t shortBodies = 0;
    std::size_t longBodies = 0;
    for (const auto& t : generate(1, 2000)) {
        SCOPED_TRACE(t.topic);
        const auto topicWords = words(t.topic);
        EXPECT_GE(topicWords, TechnoteGenerator::minTopicWords);
        EXPECT_LE(topicWords, TechnoteGenerator::maxTopicWords);
        EXPECT_LE(t.topic.size(), 128u);
        EXPECT_TRUE(std::none_of(t.topic.begin(), t.topic.end(), [](char c) { return std::islower(c); }));
        EXPECT_TRUE(std::find(technoteCategories.begin(), technoteCategories.end(), t.category) !=
                    technoteCategories.end());
        EXPECT_GE(t.body.size(), TechnoteGenerator::minBody);
        EXPECT_LE(t.body.size(), TechnoteGenerator::maxBody);
        EXPECT_FALSE(t.body.ends_with("\n"));
        std::string withoutCrLf = t.body;
        for (std::size_t at; (at = withoutCrLf.find("\r\n")) != std::string::npos;)
            withoutCrLf.erase(at, 2);
        EXPECT_EQ(withoutCrLf.find_first_of("\r\n"), std::string::npos) << "line ends are CR LF";
        shortBodies += t.body.size() < 1000;
        longBodies += t.body.size() > 4000;
    }
    EXPECT_GT(shortBodies, 500u);
    EXPECT_GT(longBodies, 200u);
}

// Benchmarks need rare words: error codes spread thinly over the topics.
TEST(TechnoteGeneratorTest, AQuarterOfTopicsNameOneOfManyErrorCodes)
{
    constexpr std::size_t technotes = 4000;
    std::multiset<std::string> codes;
    for (const auto& t : generate(3, technotes)) {
        std::istringstream in(t.topic);
        for (std::string word; in >> word;) {
            if (word.starts_with('$')) {
                EXPECT_EQ(word.size(), 5u) << t.topic;
                EXPECT_TRUE(std::all_of(word.begin() + 1, word.end(), [](char c) { return std::isxdigit(c); }))
                    << t.topic;
                codes.insert(word);
            }
        }
    }
    EXPECT_GT(codes.size(), technotes / 5);
    EXPECT_LT(codes.size(), technotes / 3);
    const std::set<std::string> distinct(codes.begin(), codes.end());
    EXPECT_GT(distinct.size(), codes.size() * 9 / 10) << "few topics share a code";
}

}  // namespace
}  // namespace zorvane::notebin

#pragma once

#include <memory>
#include <string>
#include <vector>

namespace VoiceCmd
{
// A node of a spoken-command grammar: alternatives (kind 0) or a sequence (kind 1)
// of sub-rules and tokens. It prints itself as a regular expression, the phrase
// pattern of a command, and as JSGF, the recogniser's grammar language.
class GrammarRule
{
public:
    enum Kind : int
    {
        Alternatives = 0,
        Sequence = 1,
    };

    // The text of a rule whose children print nothing, or of an unknown kind.
    static constexpr const char* kEmptyRuleText = "error message | empty rule";

    GrammarRule(int kind, bool isPublic) : m_public(isPublic), m_kind(kind) {}
    virtual ~GrammarRule() = default;

    // Appends a plain token; returns the rule, so that calls chain.
    GrammarRule& AddToken(const std::string& text);
    GrammarRule& AddRule(std::shared_ptr<GrammarRule> rule);
    void Clear() { m_children.clear(); }

    // The regular expression (ECMAScript) that matches the rule's phrases.
    virtual std::string ToString() const;
    // The rule as a JSGF expansion.
    virtual std::string ToAlternativeString() const;
    virtual bool IsPublic() const { return m_public; }
    virtual bool IsToken() const { return false; }
    virtual void SetOptional(bool optional) { m_optional = optional; }
    virtual bool IsOptional() const { return m_optional; }
    // True when every child is empty (a rule without children is empty).
    virtual bool IsEmpty() const;

    int GetKind() const { return m_kind; }
    const std::vector<std::shared_ptr<GrammarRule>>& GetChildren() const { return m_children; }

private:
    std::vector<std::shared_ptr<GrammarRule>> m_children;
    bool m_public = false;
    bool m_optional = false;
    int m_kind = Alternatives;
};

// A leaf: literal words. A capturing token prints as a group of its own.
class GrammarToken : public GrammarRule
{
public:
    explicit GrammarToken(std::string text, bool capture = false)
        : GrammarRule(Sequence, false), m_text(std::move(text)), m_capture(capture)
    {
    }

    std::string ToString() const override;
    std::string ToAlternativeString() const override;
    bool IsPublic() const override { return m_capture; }
    bool IsToken() const override { return true; }
    bool IsEmpty() const override { return m_text.empty(); }

    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
    bool m_capture = false;
};

// A named root rule, printed as a whole JSGF document for the recogniser.
class JsgfGrammar
{
public:
    JsgfGrammar(std::string ruleName, std::shared_ptr<GrammarRule> root)
        : m_ruleName(std::move(ruleName)), m_root(std::move(root))
    {
    }

    std::string ToString(const std::string& grammarName) const;
    // The rule's line without its closing ";".
    std::string RuleToString(bool isPublic) const;

    const std::string& GetRuleName() const { return m_ruleName; }
    const std::shared_ptr<GrammarRule>& GetRoot() const { return m_root; }

private:
    std::string m_ruleName;
    std::shared_ptr<GrammarRule> m_root;
};
} // namespace VoiceCmd

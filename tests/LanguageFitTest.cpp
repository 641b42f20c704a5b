// Every text the program draws, in every language it carries, found in the
// pixels: its ink inside the text's box, cut by no edge, on one line, with no
// ellipsis, and narrowed no more than the layout allows. Each text is drawn
// once with and once without its words; the pixels that differ are its ink.
// Run once per program (linked with its profile), in Liberation Sans, the
// face the programs are designed with, and in DejaVu Sans, a face as wide as
// Windows' Verdana. Prints per language every text's needed scale, narrowest
// first, for translators.
//
// The pseudo-language case does the same with every text about 40 % longer
// and accented above and below, ranks what breaks first, and holds only what
// must hold even then: no accent cut at the top or bottom, nothing drawn
// outside its box.

#include "InsideNetworkView.h"
#include "Language.h"
#include "LearningCurveView.h"
#include "OneLineText.h"
#include "ScreenFixture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace
{
    constexpr float designed_minimum = one_line_text::minimum_scale;

    const char* const designed_face = "Liberation Sans";
    const char* const wide_face = "DejaVu Sans";

    // A pixel is ink where the two pictures differ by this much in a channel:
    // fainter differences are the antialiased fringe of a glyph.
    constexpr int ink_threshold = 32;

    struct Ink
    {
        juce::Rectangle<int> box;           // bounding box of the ink; empty where none
        bool touches_edge = false;          // ink on the picture's outermost pixels, where it is clipped
    };

    Ink inkBetween (const juce::Image& with, const juce::Image& without)
    {
        Ink ink;
        int left = with.getWidth(), top = with.getHeight(), right = -1, bottom = -1;

        for (int y = 0; y < with.getHeight(); ++y)
        {
            for (int x = 0; x < with.getWidth(); ++x)
            {
                const auto a = with.getPixelAt (x, y), b = without.getPixelAt (x, y);
                const auto differs = std::abs (a.getAlpha() - b.getAlpha()) >= ink_threshold
                                  || std::abs (a.getRed() - b.getRed()) >= ink_threshold
                                  || std::abs (a.getGreen() - b.getGreen()) >= ink_threshold
                                  || std::abs (a.getBlue() - b.getBlue()) >= ink_threshold;

                if (! differs)
                    continue;

                left = std::min (left, x);  right = std::max (right, x);
                top = std::min (top, y);    bottom = std::max (bottom, y);

                if (x == 0 || y == 0 || x == with.getWidth() - 1 || y == with.getHeight() - 1)
                    ink.touches_edge = true;
            }
        }

        if (right >= 0)
            ink.box = { left, top, right - left + 1, bottom - top + 1 };

        return ink;
    }

    // The width of the text's ink drawn at its natural width, on a line of its own.
    int naturalInkWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement line;
        line.addLineOfText (font, text.trim(), 20.0f, 20.0f + font.getAscent());
        const auto width = juce::roundToInt (line.getBoundingBox (0, -1, true).getWidth()) + 40;
        const auto height = juce::roundToInt (font.getHeight()) + 40;

        const auto draw = [&] (bool with_text)
        {
            juce::Image image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);

            if (with_text)
                line.draw (g);

            return image;
        };

        return inkBetween (draw (true), draw (false)).box.getWidth();
    }

    float naturalWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement line;
        line.addLineOfText (font, text.trim(), 0.0f, 0.0f);
        return line.getNumGlyphs() == 0 ? 0.0f
                                        : line.getGlyph (line.getNumGlyphs() - 1).getRight() - line.getGlyph (0).getLeft();
    }

    // Whether JUCE's fitted text, laid out as the control lays it out, gives
    // up on the text and ends it with an ellipsis.
    bool needsEllipsis (const juce::Font& font, const juce::String& text, juce::Rectangle<float> box,
                        juce::Justification justification, int lines, float minimum_scale)
    {
        juce::GlyphArrangement layout;
        layout.addFittedText (font, text, box.getX(), box.getY(), box.getWidth(), box.getHeight(), justification,
                              lines, minimum_scale);
        juce::String drawn;

        for (int i = 0; i < layout.getNumGlyphs(); ++i)
            drawn << juce::String::charToString (layout.getGlyph (i).getCharacter());

        return drawn.removeCharacters (" \t") != text.trim().removeCharacters (" \t");
    }

    // One text as a control draws it.
    struct Text
    {
        juce::String where;                 // the control, and which of its texts
        juce::String text;                  // as drawn, in the language in use
        juce::Rectangle<float> box;         // what the text is given, in the control's pixels
        juce::Font font;
        juce::Justification justification { juce::Justification::left };
        int lines = 1;                      // lines the control's layout allows
        float minimum_scale = designed_minimum;  // where the control's layout ellipsises
        Ink ink;
        int picture_width = 0, picture_height = 0;

        // Measured in the face the text was drawn in.
        float needed = 1.0f;                // how much JUCE narrows it to fit its box: 1 where it fits
        float drawn = 1.0f;                 // its ink's width against its natural ink width
        bool ellipsis = false;
    };

    // Records what one_line_text::draw is asked to draw, and leaves out one text.
    struct Recorder : one_line_text::Watcher
    {
        Recorder()  { one_line_text::watch (this); }
        ~Recorder() override { one_line_text::watch (nullptr); }

        bool drawing (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                      juce::Justification justification) override
        {
            const auto index = count++;

            if (recording)
            {
                Text t;
                t.text = text;
                t.box = area;
                t.font = font;
                t.justification = justification;
                seen.push_back (t);
            }

            return index != left_out;
        }

        std::vector<Text> seen;
        bool recording = true;
        int count = 0, left_out = -1;
    };

    // The component's own painting, without its children's, clipped to its
    // bounds as on the screen.
    juce::Image pictureOf (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paint (g);
        c.paintOverChildren (g);
        return image;
    }

    juce::String pathOf (juce::Component& c, juce::Component& top)
    {
        juce::String path;

        for (auto* p = &c; p != nullptr && p != &top; p = p->getParentComponent())
            path = juce::String (p->getParentComponent() != nullptr ? p->getParentComponent()->getIndexOfChildComponent (p) : 0)
                 + (path.isEmpty() ? "" : "/") + path;

        return path;
    }

    // Every text drawn by the component and its children, its ink found.
    void collectTexts (juce::Component& c, juce::Component& top, const juce::String& name, std::vector<Text>& out)
    {
        const auto where = name + " " + pathOf (c, top);

        if (auto* label = dynamic_cast<juce::Label*> (&c);
            label != nullptr && dynamic_cast<juce::Slider*> (c.getParentComponent()) == nullptr && label->getText().isNotEmpty())
        {
            // As LookAndFeel_V2::drawLabel lays it out.
            auto& look = label->getLookAndFeel();
            Text t;
            t.where = where;
            t.text = label->getText();
            t.font = look.getLabelFont (*label);
            t.box = look.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds()).toFloat();
            t.justification = label->getJustificationType();
            t.lines = std::max (1, static_cast<int> (t.box.getHeight() / t.font.getHeight()));
            t.minimum_scale = label->getMinimumHorizontalScale() > 0.0f ? label->getMinimumHorizontalScale()
                                                                         : juce::Font::getDefaultMinimumHorizontalScaleFactor();
            const auto with = pictureOf (*label);
            label->setText ({}, juce::dontSendNotification);
            const auto without = pictureOf (*label);
            label->setText (t.text, juce::dontSendNotification);
            t.ink = inkBetween (with, without);
            t.picture_width = with.getWidth();
            t.picture_height = with.getHeight();
            out.push_back (t);
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (&c); button != nullptr && button->getButtonText().isNotEmpty())
        {
            // As LookAndFeel_V2::drawButtonText lays it out; OneLineTextButton
            // keeps it to one line and narrows it to half its width.
            auto& look = button->getLookAndFeel();
            const auto h = button->getHeight(), w = button->getWidth();
            Text t;
            t.where = where;
            t.text = button->getButtonText();
            t.font = look.getTextButtonFont (*button, h);
            const auto y_indent = std::min (4, button->proportionOfHeight (0.3f));
            const auto corner = std::min (h, w) / 2;
            const auto font_indent = juce::roundToInt (t.font.getHeight() * 0.6f);
            const auto left = std::min (font_indent, 2 + corner / (button->isConnectedOnLeft() ? 4 : 2));
            const auto right = std::min (font_indent, 2 + corner / (button->isConnectedOnRight() ? 4 : 2));
            t.box = juce::Rectangle<int> (left, y_indent, w - left - right, h - 2 * y_indent).toFloat();
            t.justification = juce::Justification::centred;
            const auto one_line = dynamic_cast<OneLineTextButton*> (button) != nullptr;
            t.lines = one_line ? 1 : 2;
            t.minimum_scale = one_line ? 0.5f : juce::Font::getDefaultMinimumHorizontalScaleFactor();
            const auto with = pictureOf (*button);
            button->setButtonText ({});
            const auto without = pictureOf (*button);
            button->setButtonText (t.text);
            t.ink = inkBetween (with, without);
            t.picture_width = with.getWidth();
            t.picture_height = with.getHeight();
            out.push_back (t);
        }
        else if (dynamic_cast<juce::TextEditor*> (&c) == nullptr && dynamic_cast<juce::Slider*> (&c) == nullptr)
        {
            Recorder recorder;
            const auto with = pictureOf (c);
            recorder.recording = false;

            for (std::size_t i = 0; i < recorder.seen.size(); ++i)
            {
                auto t = recorder.seen[i];
                t.where = where + "#" + juce::String (static_cast<int> (i));
                recorder.count = 0;
                recorder.left_out = static_cast<int> (i);
                t.ink = inkBetween (with, pictureOf (c));
                t.picture_width = with.getWidth();
                t.picture_height = with.getHeight();
                out.push_back (t);
            }
        }

        for (auto* child : c.getChildren())
            if (child->isVisible())
                collectTexts (*child, top, name, out);
    }

    void measure (Text& t)
    {
        const auto natural = naturalWidth (t.font, t.text);
        t.needed = natural <= t.box.getWidth() ? 1.0f : t.box.getWidth() / natural;
        const auto natural_ink = naturalInkWidth (t.font, t.text);
        t.drawn = natural_ink > 0 ? std::min (1.0f, static_cast<float> (t.ink.box.getWidth()) / static_cast<float> (natural_ink)) : 1.0f;
        t.ellipsis = needsEllipsis (t.font, t.text, t.box, t.justification, t.lines, t.minimum_scale);
    }

    // Every text of the screen and both companion views, as the language in
    // use writes them, in the face given.
    std::vector<Text> textsOfEveryWindow (const juce::String& face)
    {
        auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
        look.setDefaultSansSerifTypefaceName (face);

        std::srand (20261216);
        MainContentComponent screen;
        screen.reset_ann();

        // A run before "Reset" and one after: the curve's legend names both.
        for (const auto* epochs : { "20", "30" })
        {
            screen.epochs_editor.setText (epochs);
            screen.buttonClicked (&screen.train_button);

            while (screen.is_training())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            if (juce::String (epochs) == "20")
                screen.buttonClicked (&screen.reset_button);
        }

        LearningCurveView curve (screen);
        InsideNetworkView inside (screen);

        std::vector<Text> texts;
        collectTexts (screen, screen, "screen", texts);
        collectTexts (curve, curve, "curve", texts);
        collectTexts (inside, inside, "inside", texts);

        for (auto& t : texts)
            measure (t);

        look.setDefaultSansSerifTypefaceName ({});
        return texts;
    }

    juce::String describe (juce::Rectangle<float> r)
    {
        return juce::String (r.getX(), 1) + "," + juce::String (r.getY(), 1) + " " + juce::String (r.getWidth(), 1)
             + "x" + juce::String (r.getHeight(), 1);
    }

    struct Checked
    {
        juce::String where, english, text;
        float needed[2] {};                 // in the designed face, in the wide face
    };

    std::string programName()
    {
        static const auto name = []
        {
            MainContentComponent screen;
            return screen.program_name().toStdString();
        }();
        return name;
    }

    // Prints the texts of one language, the narrowest first.
    void printTable (const std::string& language, std::vector<Checked> rows)
    {
        std::stable_sort (rows.begin(), rows.end(), [] (const Checked& a, const Checked& b) { return a.needed[0] < b.needed[0]; });
        std::printf ("\n%s, %s: scale each text needs to fit (1.00 fits; below %.2f in Liberation Sans breaks)\n",
                     programName().c_str(), language.empty() ? "English" : language.c_str(), static_cast<double> (designed_minimum));
        std::printf ("  %-8s %-8s  %-28s %s\n", "Liberat.", "DejaVu", "English", "as drawn");

        for (const auto& r : rows)
            std::printf ("  %-8.2f %-8.2f  %-28s %s\n", static_cast<double> (r.needed[0]), static_cast<double> (r.needed[1]),
                         ("\"" + r.english + "\"").toRawUTF8(), r.text == r.english ? "" : ("\"" + r.text + "\"").toRawUTF8());

        std::fflush (stdout);
    }

    // The checks of one text; `strict` adds those that a real translation
    // must pass and the pseudo-language may fail (one line, no ellipsis, the
    // narrowing). `limit` is the narrowest the text may be drawn.
    void checkText (const Text& t, const Checked& c, const std::string& language, const juce::String& face, float limit, bool strict)
    {
        const auto context = "\n  language " + juce::String (language.empty() ? "en" : language) + ", program " + programName()
                           + ", face " + face + ", " + t.where + "\n  English \"" + c.english + "\", drawn \"" + t.text
                           + "\"\n  bounds " + describe (t.box) + ", needed scale " + juce::String (t.needed, 2);

        if (t.text.trim().isEmpty())
            return;

        ASSERT_FALSE (t.ink.box.isEmpty()) << "no ink drawn" << context;

        EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (t.picture_width), static_cast<float> (t.picture_height))
                         .contains (t.box)) << "its bounds reach past the control's" << context;

        // Inside its box; a glyph's antialiased edge may reach a pixel past it.
        const auto allowed = t.box.expanded (1.0f).getSmallestIntegerContainer();
        EXPECT_TRUE (allowed.contains (t.ink.box)) << "ink " << t.ink.box.toString() << " outside its bounds" << context;
        EXPECT_FALSE (t.ink.touches_edge) << "ink touches the control's edge, where it is cut" << context;

        if (! strict)
            return;

        EXPECT_LE (static_cast<float> (t.ink.box.getHeight()), t.font.getHeight() + 1.0f)
            << "ink " << t.ink.box.getHeight() << " px high: more than one line of " << t.font.getHeight() << context;
        EXPECT_FALSE (t.ellipsis)
            << "ends with an ellipsis" << context;
        EXPECT_GE (t.needed, limit - 0.005f) << "needs narrowing below " << limit << context;
        EXPECT_GE (t.drawn, limit - 0.05f) << "ink is " << t.drawn << " of its natural width" << context;
    }

    void checkLanguage (const std::string& language, bool strict,
                        const std::vector<Text> (&english)[2], std::vector<Checked>& rows)
    {
        const juce::String faces[] { designed_face, wide_face };
        std::vector<Text> texts[2];

        for (int f = 0; f < 2; ++f)
            texts[f] = textsOfEveryWindow (faces[f]);

        rows.clear();

        for (int f = 0; f < 2; ++f)
        {
            ASSERT_EQ (texts[f].size(), english[f].size()) << "the windows draw as many texts in " << language << " as in English";

            for (std::size_t i = 0; i < texts[f].size(); ++i)
            {
                const auto& t = texts[f][i];

                if (f == 0)
                    rows.push_back ({ t.where, english[0][i].text, t.text, { t.needed, 1.0f } });
                else
                    rows[i].needed[1] = t.needed;

                // In the wide face a text may be narrowed as much as English
                // is there, where that is more than the designed face allows.
                const auto limit = f == 0 ? designed_minimum : std::min (designed_minimum, english[1][i].needed);
                checkText (t, rows[i], language, faces[f], limit, strict);
            }
        }
    }

    std::vector<Text> english[2];

    void collectEnglish()
    {
        glimt_language::use ({});
        english[0] = textsOfEveryWindow (designed_face);
        english[1] = textsOfEveryWindow (wide_face);
    }
}

// The faces are the test's own (JUCE_FONT_PATH names a folder of Liberation
// Sans and DejaVu Sans alone).
TEST (LanguageFit, TheFacesAreTheTestsOwn)
{
    const auto faces = juce::Font::findAllTypefaceNames();
    EXPECT_TRUE (faces.contains (designed_face)) << faces.joinIntoString (", ").toStdString();
    EXPECT_TRUE (faces.contains (wide_face)) << faces.joinIntoString (", ").toStdString();
    EXPECT_EQ (faces.size(), 2) << faces.joinIntoString (", ").toStdString();
}

TEST (LanguageFit, EveryTextFitsItsBoxInEveryLanguage)
{
    collectEnglish();
    auto languages = glimt_language::carried();
    languages.insert (languages.begin(), std::string());

    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.empty() ? "English" : language);
        glimt_language::use (language);
        std::vector<Checked> rows;
        checkLanguage (language, true, english, rows);
        printTable (language, rows);
    }

    glimt_language::use ({});
}

#ifdef GLIMT_PSEUDO_STRINGS
// Every text some 40 % longer and accented above and below: which texts
// break first, and no accent cut, nothing outside its box, even then.
TEST (PseudoLanguage, AccentsAreNeverCutAndNothingLeavesItsBox)
{
    collectEnglish();
    const juce::File file (GLIMT_PSEUDO_STRINGS);
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

    glimt_language::use ({});
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (file.loadFileAsString(), false));
    ASSERT_NE (TRANS ("Reset"), "Reset") << "the pseudo-language is in use";

    std::vector<Checked> rows;
    checkLanguage ("pseudo", false, english, rows);
    printTable ("pseudo", rows);

    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
#endif

// The trainer screen without a mouse: what a screen reader is told about each
// control, the order Tab takes, and segments moved with the arrow keys. Shared
// by all three programs.

#include "ScreenReaderFixture.h"

namespace
{
    const char* const segmentTitles[] = {
        "Segment A, top", "Segment B, upper right", "Segment C, lower right", "Segment D, bottom",
        "Segment E, lower left", "Segment F, upper left", "Segment G, middle",
    };
}

using ScreenReader = ScreenReaderTest;

TEST_F (ScreenReader, NamesEachSegmentSliderAndReadsItsValue)
{
    screen.segment_sliders[3].setValue (0.25, juce::sendNotificationSync);

    for (std::size_t s = 0; s < screen.segment_sliders.size(); ++s)
    {
        auto& handler = handlerOf (screen.segment_sliders[s]);

        EXPECT_EQ (handler.getTitle(), segmentTitles[s]);
        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::slider) << segmentTitles[s];
        EXPECT_EQ (valueOf (handler), s == 3 ? "0.25" : "0.00") << segmentTitles[s];
    }
}

TEST_F (ScreenReader, NamesTheTrainingControlsAndReadsWhatTheyShow)
{
    train ("3");

    struct Case { juce::Component& widget; const char* title; juce::AccessibilityRole role; juce::String value; };

    const Case cases[] = {
        { screen.epochs_caption,        "Epochs to Train:", juce::AccessibilityRole::label,        "Epochs to Train:" },
        { screen.epochs_editor,         "Epochs to train",  juce::AccessibilityRole::editableText, "3" },
        { screen.train_button,          "Train some more",  juce::AccessibilityRole::button,       {} },
        { screen.error_caption,         "Training Error:",  juce::AccessibilityRole::label,        "Training Error:" },
        { screen.error_value,           "Training error",   juce::AccessibilityRole::label,        screen.error_value.getText() },
        { screen.epochs_so_far_caption, "Epochs so far:",   juce::AccessibilityRole::label,        "Epochs so far:" },
        { screen.epochs_so_far_value,   "Epochs so far",    juce::AccessibilityRole::label,        "3" },
        { screen.reset_button,          "Reset",            juce::AccessibilityRole::button,       {} },
    };

    for (const auto& c : cases)
    {
        auto& handler = handlerOf (c.widget);

        EXPECT_EQ (handler.getTitle(), c.title);
        EXPECT_EQ (handler.getRole(), c.role) << c.title;
        EXPECT_EQ (valueOf (handler), c.value) << c.title;
    }

    EXPECT_TRUE (screen.error_value.getText().startsWith ("0.")) << "the error must be read as a value";

    // A screen reader presses a button as a click would (JUCE delivers it
    // through the message loop).
    ASSERT_TRUE (handlerOf (screen.reset_button).getActions().invoke (juce::AccessibilityActionType::press));
    runMessageLoop();
    EXPECT_EQ (valueOf (handlerOf (screen.epochs_so_far_value)), "0");

    // The screen shows "---", which screen readers skip: they are told in words.
    EXPECT_EQ (screen.error_value.getText(), "---");
    EXPECT_EQ (valueOf (handlerOf (screen.error_value)), "not trained yet");
}

TEST_F (ScreenReader, TheSegmentsCarryTheAnswerAndTheButtonsWhatTheyBroughtAbout)
{
    // The numbers in a text, as a screen reader's words hold them.
    const auto numbersIn = [] (const juce::String& text)
    {
        juce::StringArray numbers;
        numbers.addTokens (text.retainCharacters ("0123456789. "), " ", {});
        numbers.trim();

        for (auto& n : numbers)
            n = n.trimCharactersAtEnd (".");

        numbers.removeEmptyStrings();
        return numbers;
    };

    const auto expectTheAnswerOnEverySegment = [&] (const char* when)
    {
        for (std::size_t s = 0; s < screen.segment_sliders.size(); ++s)
            EXPECT_EQ (handlerOf (screen.segment_sliders[s]).getDescription(), screen.answer()) << segmentTitles[s] << ", " << when;
    };

    EXPECT_TRUE (screen.answer().isNotEmpty());
    expectTheAnswerOnEverySegment ("at start");

    // "Train some more" tells the error and the total as the labels show them.
    train ("30");
    auto said = numbersIn (handlerOf (screen.train_button).getDescription());
    EXPECT_TRUE (said.contains (screen.error_value.getText())) << said.joinIntoString (" ");
    EXPECT_TRUE (said.contains ("30")) << said.joinIntoString (" ");
    EXPECT_TRUE (handlerOf (screen.train_button).getDescription().endsWith (screen.answer()));
    EXPECT_EQ (handlerOf (screen.reset_button).getDescription(), "");
    expectTheAnswerOnEverySegment ("after training");

    // "Reset" tells the new total and the new network's answer, in place of the training's.
    screen.buttonClicked (&screen.reset_button);
    said = numbersIn (handlerOf (screen.reset_button).getDescription());
    EXPECT_TRUE (said.contains ("0")) << said.joinIntoString (" ");
    EXPECT_TRUE (handlerOf (screen.reset_button).getDescription().endsWith (screen.answer()));
    EXPECT_EQ (handlerOf (screen.train_button).getDescription(), "");
    expectTheAnswerOnEverySegment ("after Reset");

    // A move that leaves the answer as it is changes no description; one that
    // changes it replaces what the buttons told.
    const auto answer = screen.answer();
    const auto told = handlerOf (screen.reset_button).getDescription();
    screen.segment_sliders[4].setValue (1e-9, juce::sendNotificationSync);
    ASSERT_EQ (screen.answer(), answer);
    EXPECT_EQ (handlerOf (screen.reset_button).getDescription(), told);

    for (std::size_t digit = 0; digit < 10 && screen.answer() == answer; ++digit)
        showDigit (digit);

    ASSERT_NE (screen.answer(), answer) << "no digit changed the answer";
    expectTheAnswerOnEverySegment ("after a move");
    EXPECT_EQ (handlerOf (screen.reset_button).getDescription(), "");
}

TEST_F (ScreenReader, ReadsTheSegmentsThenTheTrainingControlsAndEndsWithReset)
{
    const auto titles = titlesInReadingOrder();
    ASSERT_GT (titles.size(), 15) << titles.joinIntoString (" | ");

    juce::StringArray expected (segmentTitles, 7);
    expected.addArray ({ "Epochs to Train:", "Epochs to train", "Train some more",
                         "Training Error:", "Training error", "Epochs so far:", "Epochs so far" });

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (titles[i], expected[i]) << "element " << i;

    EXPECT_EQ (titles[titles.size() - 1], "Reset");
}

TEST_F (ScreenReader, ASegmentSetByTheScreenReaderLightsAndRunsTheNetwork)
{
    auto* value = handlerOf (screen.segment_sliders[1]).getValueInterface();
    ASSERT_NE (value, nullptr);

    value->setValue (1.0);

    EXPECT_EQ (screen.segment_sliders[1].findColour (juce::Slider::trackColourId), rgb (255, 0, 0));
    EXPECT_EQ (screen.ann->values[0], (std::vector<double> { 0, 1, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (snapshot().getPixelAt (195, 130), rgb (255, 0, 0));
}

//==============================================================================
using Keyboard = ScreenReaderTest;

TEST_F (Keyboard, TabGoesThroughTheSegmentsTheEditorAndTheButtons)
{
    juce::StringArray expected (segmentTitles, 7);
    expected.addArray ({ "Epochs to train", "Train some more" });

    // Glimt_7to7 answers with a second display, whose segments Tab reaches
    // before "Reset", where the other programs' answers are read.
    if (program_variant().name == "Glimt_7to7")
        for (const auto* title : segmentTitles)
            expected.add (juce::String (title).replace ("Segment", "Output"));

    expected.add ("Reset");

    juce::KeyboardFocusTraverser traverser;
    const auto order = traverser.getAllComponents (&screen);
    juce::StringArray titles;

    for (auto* component : order)
        titles.add (handlerOf (*component).getTitle());

    EXPECT_EQ (titles.joinIntoString (" | "), expected.joinIntoString (" | "));

    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        EXPECT_EQ (traverser.getNextComponent (order[i]), order[i + 1]) << "after " << order[i]->getTitle();
}

TEST_F (Keyboard, ArrowKeysMoveAFocusedSegmentAsTheMouseDoes)
{
    using juce::KeyPress;
    const auto up = KeyPress (KeyPress::upKey), down = KeyPress (KeyPress::downKey);
    const auto left = KeyPress (KeyPress::leftKey), right = KeyPress (KeyPress::rightKey);
    const auto home = KeyPress (KeyPress::homeKey), end = KeyPress (KeyPress::endKey);
    const auto pageUp = KeyPress (KeyPress::pageUpKey), pageDown = KeyPress (KeyPress::pageDownKey);

    struct Case { std::size_t segment; std::vector<juce::KeyPress> keys; double value; };

    const Case cases[] = {
        { 1, { up },                  0.01 }, // a hundredth of the range a press
        { 1, { up, up, up, down },    0.02 },
        { 1, { down },                0.0 },  // stops at 0
        { 1, std::vector<juce::KeyPress> (120, up), 1.0 }, // and at 1
        { 0, { right, right },        0.02 }, // horizontal segments take left and right too
        { 6, { right, left, right },  0.01 },
        { 4, std::vector<juce::KeyPress> (60, up), 0.6 },
        // As GTK's and Qt's sliders: End lights a segment fully, Home dims it,
        // Page Up and Page Down move it a tenth.
        { 1, { end },                 1.0 },
        { 1, { end, home },           0.0 },
        { 3, { end, down, down },     0.98 },
        { 5, { pageUp },              0.1 },
        { 5, { pageUp, pageUp, pageUp, pageDown, up }, 0.21 },
        { 5, { end, pageDown },       0.9 },
        { 6, { pageDown },            0.0 },  // stops at 0
        { 6, std::vector<juce::KeyPress> (12, pageUp), 1.0 }, // and at 1
    };

    for (const auto& c : cases)
    {
        auto& slider = screen.segment_sliders[c.segment];
        slider.setValue (0.0, juce::sendNotificationSync);
        ASSERT_TRUE (slider.getWantsKeyboardFocus()) << segmentTitles[c.segment];

        for (const auto& key : c.keys)
            EXPECT_TRUE (slider.keyPressed (key)) << segmentTitles[c.segment];

        const auto value = slider.getValue();
        EXPECT_NEAR (value, c.value, 1e-12) << segmentTitles[c.segment];

        // What a mouse move brings about: the slider's colour, the network run
        // on the new value, the segment painted.
        const auto& rectangle = segment_places[c.segment].rectangle;
        EXPECT_EQ (slider.findColour (juce::Slider::trackColourId), segment_colour (value)) << segmentTitles[c.segment];
        EXPECT_EQ (screen.ann->values[0][c.segment], value) << segmentTitles[c.segment];
        EXPECT_EQ (snapshot().getPixelAt (rectangle.getX() + 3, rectangle.getY() + 3), segment_colour (value))
            << segmentTitles[c.segment];
    }
}

TEST_F (Keyboard, KeysWithAModifierAndOtherKeysLeaveASegmentAlone)
{
    auto& slider = screen.segment_sliders[2];

    for (const auto& key : { juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0),
                             juce::KeyPress (juce::KeyPress::endKey, juce::ModifierKeys::shiftModifier, 0),
                             juce::KeyPress (juce::KeyPress::pageUpKey, juce::ModifierKeys::ctrlModifier, 0),
                             juce::KeyPress (juce::KeyPress::tabKey),
                             juce::KeyPress (juce::KeyPress::returnKey),
                             juce::KeyPress ('1') })
    {
        EXPECT_FALSE (slider.keyPressed (key)) << key.getTextDescription();
        EXPECT_EQ (slider.getValue(), 0.0) << key.getTextDescription();
    }
}

TEST_F (Keyboard, PastingAHugeTextLeavesTheEditorACountsWorth)
{
    // JUCE 7's editor stalls on a word of 65,536 characters; a count needs eleven.
    auto& editor = screen.epochs_editor;
    const auto huge = juce::String::repeatedString ("7", 65536);

    for (const auto& held : { juce::String(), juce::String ("10") })
    {
        editor.setText (held);
        editor.moveCaretToEnd();
        juce::SystemClipboard::copyTextToClipboard (huge);
        ASSERT_TRUE (editor.keyPressed (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0)));

        const auto text = editor.getText();
        EXPECT_TRUE (text.length() >= 11 && text.length() <= 64) << text.length() << " characters";
        EXPECT_TRUE (text.startsWith (held + "7") && text.trimCharactersAtEnd ("7") == held) << text.substring (0, 40);
    }

    // Any characters still go in, as the count is read from them.
    for (const auto* typed : { " -3", "abc", "12abc", "-2147483648" })
    {
        editor.setText ({});
        juce::SystemClipboard::copyTextToClipboard (typed);
        editor.keyPressed (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));
        EXPECT_EQ (editor.getText(), typed);
    }
}

TEST_F (Keyboard, SpaceAndReturnPressTheButtons)
{
    using juce::KeyPress;
    screen.setVisible (true);
    struct Case { juce::Component& focus; KeyPress key; const char* total; };

    const Case cases[] = {
        { screen.train_button,      KeyPress (KeyPress::spaceKey, {}, ' '), "10" },
        { screen.train_button,      KeyPress (KeyPress::returnKey),         "20" },
        { screen.reset_button,      KeyPress (KeyPress::spaceKey, {}, ' '), "0" },
        { screen.train_button,      KeyPress (KeyPress::spaceKey, {}, ' '), "10" },
        { screen.reset_button,      KeyPress (KeyPress::returnKey),         "0" },
        // Space elsewhere is not a button's: a segment ignores it, the editor takes it.
        { screen.segment_sliders[1], KeyPress (KeyPress::spaceKey, {}, ' '), "0" },
        // Return in the editor presses the form's default button, "Train some more".
        { screen.epochs_editor,     KeyPress (KeyPress::returnKey),         "10" },
        { screen.epochs_editor,     KeyPress (KeyPress::spaceKey, {}, ' '), "10" },
    };

    for (const auto& c : cases)
    {
        c.focus.grabKeyboardFocus();
        ASSERT_TRUE (c.focus.hasKeyboardFocus (false)) << handlerOf (c.focus).getTitle();
        screen.getPeer()->handleKeyPress (c.key);
        runMessageLoop(); // a press clicks through the message loop, as a mouse click does
        EXPECT_EQ (screen.epochs_so_far_value.getText(), c.total) << handlerOf (c.focus).getTitle() << ", " << c.key.getTextDescription();
    }

    EXPECT_EQ (screen.epochs_editor.getText(), "10 ") << "Space typed into the editor";
}

TEST_F (Keyboard, TabIntoTheEditorSelectsItsCountSoThatTypingReplacesIt)
{
    using juce::KeyPress;
    screen.setVisible (true);

    // Forward and back, as GTK's entries: the whole count selected.
    for (auto* from : { static_cast<juce::Component*> (&screen.segment_sliders[6]), static_cast<juce::Component*> (&screen.train_button) })
    {
        from->grabKeyboardFocus();
        screen.getPeer()->handleKeyPress (from == &screen.train_button ? KeyPress (KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)
                                                                       : KeyPress (KeyPress::tabKey));
        ASSERT_TRUE (screen.epochs_editor.hasKeyboardFocus (false)) << from->getTitle();
        EXPECT_EQ (screen.epochs_editor.getHighlightedRegion(), juce::Range<int> (0, 2)) << "from " << from->getTitle();
    }

    screen.getPeer()->handleKeyPress (KeyPress ('5', {}, '5'));
    EXPECT_EQ (screen.epochs_editor.getText(), "5");

    // Focus given otherwise (a screen reader's, a click's) selects nothing.
    screen.train_button.grabKeyboardFocus();
    screen.epochs_editor.grabKeyboardFocus();
    EXPECT_TRUE (screen.epochs_editor.getHighlightedRegion().isEmpty());
}

TEST_F (Keyboard, EscapeStopsALongTrainingWhereverTheFocusIsAndTheNetworkIsAsIfTrainedThatLong)
{
    // Paced so that every run is long: a slice is a few epochs.
    screen.training_pace = { {}, {}, {} };
    screen.setVisible (true);
    auto& window = *screen.getPeer();

    for (auto* focus : std::initializer_list<juce::Component*> { &screen.epochs_editor, &screen.train_button, &screen.segment_sliders[2] })
    {
        screen.reset_ann();
        auto replay = *screen.ann;
        screen.epochs_editor.setText ("2000000000");
        screen.buttonClicked (&screen.train_button);
        ASSERT_TRUE (screen.is_training());

        // The total climbs while the message loop runs.
        const auto first = screen.epochs_so_far;
        while (screen.epochs_so_far < first + 100)
            runMessageLoop();

        focus->grabKeyboardFocus();
        ASSERT_TRUE (focus->hasKeyboardFocus (false)) << focus->getTitle();
        EXPECT_TRUE (window.handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey))) << focus->getTitle();
        EXPECT_FALSE (screen.is_training()) << focus->getTitle();

        const auto trained = screen.epochs_so_far;
        runMessageLoop();
        EXPECT_EQ (screen.epochs_so_far, trained) << "trained on after Escape, focus on " << focus->getTitle();
        EXPECT_EQ (screen.epochs_so_far_value.getText(), juce::String (trained));

        double error = 0.0;

        for (int epoch = 0; epoch < trained; ++epoch)
        {
            error = 0.0;

            for (std::size_t digit = 0; digit < 10; ++digit)
                error = error + replay.bp ({ digit_segments[digit].begin(), digit_segments[digit].end() },
                                           program_variant().training_targets[digit]);
        }

        EXPECT_EQ (screen.error_value.getText(), six_decimals (error / 10.0)) << focus->getTitle();

        for (std::size_t layer = 1; layer < replay.neurons.size(); ++layer)
            for (std::size_t n = 0; n < replay.neurons[layer].size(); ++n)
                ASSERT_EQ (screen.ann->neurons[layer][n].weights, replay.neurons[layer][n].weights)
                    << "layer " << layer << " neuron " << n << ", focus on " << focus->getTitle();
    }

    // With no run under way, Escape is the focused control's: the editor's.
    EXPECT_FALSE (screen.stop_training());
}

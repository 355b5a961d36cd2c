/*
 * Checks that a freshly built processor reports its name and 105 parameters.
 */
#include "engine/SorvanelAudioProcessor.h"

#include <gtest/gtest.h>

TEST (Processor, ReportsItsName)
{
    SorvanelAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Sorvanel");
    EXPECT_EQ (processor.getParameters().size(), 105);
}

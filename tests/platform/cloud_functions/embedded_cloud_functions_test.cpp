/*
 * Checks that the embedded variant turns down calls by name with one fixed message, whichever
 * function is asked for; the error must come out of awaiting the returned task, as it does with
 * real calls.
 */
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "platform/error.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin::platform;

namespace {

TEST(EmbeddedCloudFunctions, RefusesEveryCallWithAClearMessage)
{
    EmbeddedCloudFunctions functions;
    for (const char* name : {"stripeRetrievePaymentIntent", "sendEmailNow", "checkVatNumber"}) {
        SCOPED_TRACE(name);
        FunctionCall call;
        call.name = QString::fromLatin1(name);
        try {
            ravelin::test::await(functions.call(call));
            ADD_FAILURE() << "the call succeeded";
        } catch (const ravelin::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cloud functions are not configured on this installation."));
        }
    }
}

} // namespace

// A standard-layout game controller for the page's tests in chromium: the
// page's navigator.getGamepads() gives it, and the test works its buttons
// and left stick through window.testPad.
export async function installTestPad(context) {
    await context.addInitScript(() => {
        const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
        const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                      buttons, axes: [0, 0, 0, 0] };
        window.testPad = {
            set(index, down) {
                buttons[index] = { pressed: down, touched: down, value: down ? 1 : 0 };
            },
            stick(x) {
                pad.axes[0] = x;
            },
        };
        navigator.getGamepads = () => [pad, null, null, null];
    });
}

// A press of button `index` on the page's test pad, held `millis`, then a
// moment for the page to see it let go.
export function padPresser(page) {
    return async (index, millis = 100) => {
        await page.evaluate((index) => testPad.set(index, true), index);
        await page.waitForTimeout(millis);
        await page.evaluate((index) => testPad.set(index, false), index);
        await page.waitForTimeout(100);
    };
}

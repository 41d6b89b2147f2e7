// docs/web.png: the page in headless Chromium showing a sample, after two more were opened with it;
// docs/web-phone.png: the same on a phone's screen (390 x 844, touch).
//   NODE_PATH=BUILD/web-test/node_modules node docs/web_screenshot.cjs BUILD/web
"use strict";

const path = require("path");
const { serve, launch } = require("../tests/web/browser.cjs");

async function main() {
  const site = path.resolve(process.argv[2] || "build/web");
  const samples = path.join(__dirname, "..", "samples");
  const browser = await launch();
  if (!browser) process.exit(1);
  const server = await serve(site);
  try {
    const page = await browser.newPage({ viewport: { width: 1100, height: 600 } });
    await page.goto(server.url);
    await page.waitForSelector("body[data-state=list]");
    await page.setInputFiles("#files", ["camera.vis", "astronaut.vis", "camera-tall.raw"].map((n) => path.join(samples, n)));
    await page.waitForFunction(() => document.body.dataset.shown === "1");
    await page.keyboard.press("Space");
    await page.waitForFunction(() => document.body.dataset.shown === "2");
    await page.screenshot({ path: path.join(__dirname, "web.png") });
    const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const small = await phone.newPage();
    await small.goto(server.url);
    await small.waitForSelector("body[data-state=list]");
    await small.setInputFiles("#files", ["astronaut.vis", "camera.vis"].map((n) => path.join(samples, n)));
    await small.waitForFunction(() => document.body.dataset.shown === "1");
    await small.screenshot({ path: path.join(__dirname, "web-phone.png") });
    await phone.close();
    if (process.env.SHEET) {
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.body.dataset.state === "list");
      await page.waitForTimeout(300);
      await page.screenshot({ path: process.env.SHEET });
    }
  } finally {
    server.close();
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

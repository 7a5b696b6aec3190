import { act, cleanup, render, screen } from "@testing-library/react";
import { Suspense } from "react";
import { afterEach, expect, test } from "vitest";
import { preloadableLazy } from "./preloadable-lazy";

afterEach(cleanup);

const Hello = ({ name }: { name: string }) => <p>hello {name}</p>;

test("a component fetched ahead shows at once, without the fallback", async () => {
  const { Component, preload } = preloadableLazy(async () => ({ default: Hello }));
  await preload();
  render(
    <Suspense fallback={<p>loading</p>}>
      <Component name="ahead" />
    </Suspense>,
  );
  expect(screen.getByText("hello ahead")).toBeTruthy();
  expect(screen.queryByText("loading")).toBeNull();
});

test("a component not fetched ahead shows the fallback first, then itself", async () => {
  const { Component } = preloadableLazy(async () => ({ default: Hello }));
  render(
    <Suspense fallback={<p>loading</p>}>
      <Component name="later" />
    </Suspense>,
  );
  expect(screen.getByText("loading")).toBeTruthy();
  await act(async () => {});
  expect(await screen.findByText("hello later")).toBeTruthy();
});

test("a failed fetch may be tried again", async () => {
  let tries = 0;
  const { preload } = preloadableLazy(async () => {
    tries += 1;
    if (tries === 1) throw new Error("offline");
    return { default: Hello };
  });
  await expect(preload()).rejects.toThrow("offline");
  await expect(preload()).resolves.toEqual({ default: Hello });
  expect(tries).toBe(2);
});
